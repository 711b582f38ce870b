/*
 * Draws one tip as a clickable row and hands its product to the shared TipJarManager on a click.
 * The constructor builds the child widgets once; after that showPurchaseState() switches them
 * whenever the manager's purchasingID changes. The row keeps no purchase state of its own, so rows
 * with the same manager agree on it. The manager is held by reference and has to outlive the row.
 */
#include "TipButton.h"

#include "ActivityIndicator.h"
#include "Engine/TipJarManager.h"
#include "SettingsForm.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The price pill: bold price on a faint accent, in rounded corners.
class PriceLabel final : public QLabel
{
public:
    PriceLabel(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        setFont(HV::systemFont(14, QFont::Bold));
        setContentsMargins(12, 6, 12, 6);
        setAlignment(Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor accent = palette().color(QPalette::Highlight);
        accent.setAlphaF(0.15);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(pill, accent);
        // The base class opens its own painter on this label, so this one has to be finished
        // first; the text is then drawn over the pill.
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

TipButton::TipButton(StoreProduct product, TipJarManager &manager, QWidget *parent)
    : QAbstractButton(parent)
    , m_product(std::move(product))
    , m_manager(manager)
{
    setObjectName(m_product.id);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(14);

    auto *symbol = new QLabel(TipJarManager::symbol(m_product.id), this);
    symbol->setObjectName(QStringLiteral("tipSymbolLabel"));
    QFont symbolFont = HV::systemFont(26);
    // The colour picture, also for symbols such as the cup that have a plain text form too.
    symbolFont.setFamilies({QStringLiteral("Noto Color Emoji"), symbolFont.family()});
    symbol->setFont(symbolFont);
    // The same width for every symbol keeps the titles of all rows in one line.
    symbol->setFixedWidth(36);
    symbol->setAlignment(Qt::AlignCenter);
    row->addWidget(symbol);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new TokenLabel(TipJarManager::title(m_product.id), HV::Token::tinte, this);
    title->setObjectName(QStringLiteral("tipTitleLabel"));
    title->setFont(HV::systemFont(14, QFont::DemiBold));
    texts->addWidget(title);
    auto *subtitle = SettingsForm::caption(TipJarManager::subtitle(m_product.id), this);
    subtitle->setObjectName(QStringLiteral("tipSubtitleLabel"));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);

    m_price = new PriceLabel(m_product.displayPrice, this);
    m_price->setObjectName(QStringLiteral("tipPriceLabel"));
    row->addWidget(m_price);
    m_indicator = new ActivityIndicator(this);
    m_indicator->setObjectName(QStringLiteral("tipPurchaseIndicator"));
    m_indicator->setFixedWidth(50);
    row->addWidget(m_indicator);

    // The row is one button: clicks on its texts belong to it.
    for (QWidget *child : findChildren<QWidget *>()) {
        // The search finds only widgets that already exist, so new children have to be created
        // before this loop.
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    connect(this, &QAbstractButton::clicked, this, [this] { m_manager.purchase(m_product); });
    // A purchase from another row matters here too, because it disables this one.
    connect(&m_manager, &TipJarManager::purchasingIDChanged, this, &TipButton::showPurchaseState);
    // A row built while a purchase is running starts in the right state.
    showPurchaseState();
}

void TipButton::showPurchaseState()
{
    const std::optional<QString> &buying = m_manager.purchasingID();
    setEnabled(!buying);
    // An empty optional equals no id, so the price shows while nothing is being bought. While "a"
    // is being bought, row "a" shows the indicator; row "b" keeps its price but is disabled.
    const bool buyingThis = buying == m_product.id;
    m_price->setVisible(!buyingThis);
    m_indicator->setVisible(buyingThis);
}

QSize TipButton::sizeHint() const
{
    return layout()->sizeHint();
}

void TipButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor grey(Qt::gray);
    // Twice as strong while the button is held down. The children paint themselves afterwards, on
    // top of this background.
    grey.setAlphaF(isDown() ? 0.16 : 0.08);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(background, grey);
}
