/*
 * Builds the About panel and the one shared window that shows it. The view's constructor lays out
 * a header, a scrolling area with the credits and a row per entry of a static component list, and
 * a bottom bar with a close button. While building, it files labels and link buttons in member
 * lists; restyle() walks them to set the theme colours, once at the end of construction and again
 * on palette or style changes. The view knows nothing of its window: its close button only runs
 * the callback it was given, and the controller supplies one that closes the dialog.
 */
#include "AboutView.h"

#include "AppVersion.h"
#include "Engine/DesktopActions.h"
#include "HalvestraTheme.h"
#include "HelpMenuButton.h"
#include "Models/LocalizationManager.h"
#include "Models/TextUtils.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString t(L key)
{
    return LocalizationManager::shared().t(key);
}

// Takes UTF-16 literals for the texts, so names with non-ASCII letters such as "Søren" come
// through intact, while the link is read as Latin-1. A null link becomes an empty optional, and
// the row is then built without a link button. The id is random, so it differs from one run to the
// next.
SoftwareComponent component(const char16_t *name, const char16_t *version, const char16_t *author, const char *link)
{
    return {QUuid::createUuid(), QString::fromUtf16(name), QString::fromUtf16(version), QString::fromUtf16(author),
            link ? std::optional<QUrl>(QUrl(QString::fromLatin1(link))) : std::nullopt};
}

QWidget *divider(QWidget *parent)
{
    // The colour goes in as a token, and the line is not kept in any list that restyle() walks.
    auto *line = new TokenPanel(HV::Token::linie, parent);
    line->setFixedHeight(1);
    return line;
}

// The mark on its ink tile: 56 wide with 22 left and right and 20 above and below.
class MarkTile final : public QWidget
{
public:
    explicit MarkTile(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("aboutMarkTile"));
        // Width is 22 + 56 + 22 = 100. Height is the mark's height at 56 wide plus 20 above and 20
        // below: an aspect ratio of 1.4, for instance, would give 40 + 40 = 80. paintEvent() takes
        // the same 40 off again, so the two must change together.
        setFixedSize(100, qRound(56 / HalvestraMark::aspectRatio) + 40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The ground is filled first because the mark is drawn over it. Both steps ask for their
        // colours on each paint, so a repaint is enough to pick up new ones.
        painter.fillRect(rect(), HV::tinte());
        HalvestraMark::paint(painter, QRectF(22, 20, 56, height() - 40), HV::papier(), HV::signal());
    }
};

} // namespace

const QList<SoftwareComponent> &AboutView::components()
{
    // Built on the first call and kept for the process, so the ids stay the same within a run and
    // the returned reference remains valid.
    static const QList<SoftwareComponent> list = {
        component(u"python-docx", u"1.2.0", u"Steve Canny", "https://github.com/python-openxml/python-docx"),
        component(u"odfpy", u"1.4.1", u"Søren Roug", "https://github.com/eea/odfpy"),
        component(u"lxml", u"6.1.3", u"Stefan Behnel and the lxml dev team", "https://lxml.de/"),
        component(u"defusedxml", u"0.7.1", u"Christian Heimes", "https://github.com/tiran/defusedxml"),
        component(u"typing_extensions", u"4.16.0", u"Python Software Foundation",
                  "https://github.com/python/typing_extensions"),
        component(u"Tesseract OCR", u"5", u"Google / Tesseract Contributors",
                  "https://github.com/tesseract-ocr/tesseract"),
        component(u"Apple Vision", u"System-Framework", u"Apple Inc.", nullptr),
        component(u"CPython", u"3.12", u"Python Software Foundation", "https://www.python.org/"),
    };
    return list;
}

AboutView::AboutView(std::function<void()> dismiss, QWidget *parent)
    : QWidget(parent)
    , m_dismiss(std::move(dismiss))
{
    setObjectName(QStringLiteral("aboutView"));
    setFixedSize(viewSize);
    // A child widget does not paint its own background by default; this makes the Window colour
    // set in restyle() visible.
    setAutoFillBackground(true);
    setFont(HV::manrope(12));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header
    auto *header = new QVBoxLayout;
    header->setContentsMargins(0, 24, 0, 16);
    header->setSpacing(10);
    header->addWidget(new MarkTile(this), 0, Qt::AlignHCenter);
    m_nameLabel = new QLabel(QStringLiteral("Pagora"), this);
    m_nameLabel->setObjectName(QStringLiteral("aboutNameLabel"));
    m_nameLabel->setFont(HV::manrope(22, QFont::Bold));
    header->addWidget(m_nameLabel, 0, Qt::AlignHCenter);
    m_versionLabel = new QLabel(Text::format(t(L::about_version_label), {AppVersion::shortVersionString()}), this);
    m_versionLabel->setObjectName(QStringLiteral("aboutVersionLabel"));
    m_versionLabel->setFont(HV::mono(11));
    header->addWidget(m_versionLabel, 0, Qt::AlignHCenter);

    auto *links = new QHBoxLayout;
    links->setSpacing(16);
    // Makes one flat text button, wires it and records it in m_linkButtons so that restyle()
    // colours it. The action parameter is generic because each caller passes a lambda of a
    // different type.
    const auto addLink = [this, links](const QString &objectName, const QString &text, auto action) {
        auto *button = new QToolButton(this);
        button->setText(text);
        button->setObjectName(objectName);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(HV::manrope(12));
        connect(button, &QToolButton::clicked, this, action);
        links->addWidget(button);
        m_linkButtons.append(button);
    };
    // If there is no website address, an empty URL is handed on; the email link below does the
    // same.
    addLink(QStringLiteral("aboutHomepageButton"), t(L::about_homepage_button),
            [] { DesktopActions::open(HelpLinks::website().value_or(QUrl())); });
    addLink(QStringLiteral("aboutEmailButton"), HelpLinks::emailAddress(),
            [] { DesktopActions::open(HelpLinks::email().value_or(QUrl())); });
    addLink(QStringLiteral("aboutLicenseButton"), t(L::about_license_button), [this] { showLicensePlaceholder(); });
    header->addLayout(links);
    // addLayout() takes no alignment, so it is set afterwards; the links must already be in the
    // header for this to find them.
    header->setAlignment(links, Qt::AlignHCenter);
    root->addLayout(header);

    root->addWidget(divider(this));

    // Description and components
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("aboutScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width, so the credits wrap to it; with the horizontal
    // bar switched off, wider content could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("aboutScrollContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto *credits = new QLabel(t(L::about_credits), content);
    credits->setObjectName(QStringLiteral("aboutCreditsLabel"));
    credits->setFont(HV::systemFont(11));
    credits->setWordWrap(true);
    m_secondaryLabels.append(credits);
    column->addWidget(credits);

    // The wrapper adds 4 above and below the line on top of the column's spacing of 12, which
    // leaves 16 on either side.
    auto *spacedDivider = new QVBoxLayout;
    spacedDivider->setContentsMargins(0, 4, 0, 4);
    spacedDivider->addWidget(divider(content));
    column->addLayout(spacedDivider);

    auto *componentsTitle = new QLabel(t(L::about_components_title), content);
    componentsTitle->setObjectName(QStringLiteral("aboutComponentsTitleLabel"));
    componentsTitle->setFont(HV::systemFont(13, QFont::DemiBold));
    m_primaryLabels.append(componentsTitle);
    column->addWidget(componentsTitle);

    auto *rows = new QVBoxLayout;
    rows->setSpacing(6);
    for (const SoftwareComponent &entry : components()) {
        auto *row = new QWidget(content);
        row->setObjectName(QStringLiteral("componentRow"));
        // Every row has the same object name, so this property is what tells them apart.
        row->setProperty("componentName", entry.name);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(1);
        auto *first = new QHBoxLayout;
        first->setSpacing(4);
        auto *name = new QLabel(entry.name, row);
        name->setObjectName(QStringLiteral("componentNameLabel"));
        name->setFont(HV::systemFont(12, QFont::Medium));
        m_primaryLabels.append(name);
        auto *version = new QLabel(entry.version, row);
        version->setObjectName(QStringLiteral("componentVersionLabel"));
        version->setFont(HV::systemFont(12));
        m_secondaryLabels.append(version);
        first->addWidget(name);
        first->addWidget(version);
        first->addStretch();
        auto *author = new QLabel(t(L::about_component_author_prefix) + u' ' + entry.author, row);
        author->setObjectName(QStringLiteral("componentAuthorLabel"));
        author->setFont(HV::systemFont(10));
        m_secondaryLabels.append(author);
        lines->addLayout(first);
        lines->addWidget(author);
        // The stretch gives the text block the spare width and pushes a link button to the right
        // edge.
        rowLayout->addLayout(lines, 1);
        if (entry.link) {
            // The colour is passed as a function rather than a value, and the button is not added
            // to the lists restyle() walks.
            auto *open = new SymbolButton(HV::Symbol::externalLink, 14, [] { return HV::grau(); }, row);
            open->setObjectName(QStringLiteral("componentLinkButton"));
            open->setToolTip(entry.link->toString());
            // The URL is copied into the handler, so it does not depend on the loop's entry.
            connect(open, &QToolButton::clicked, this, [url = *entry.link] { DesktopActions::open(url); });
            rowLayout->addWidget(open, 0, Qt::AlignTop);
        }
        rows->addWidget(row);
    }
    column->addLayout(rows);
    // Takes up leftover height, so the rows stay at the top when the content is shorter than the
    // viewport.
    column->addStretch();
    scroll->setWidget(content);
    // The only stretch in the root layout: the scroll area gets the height that the header and
    // bottom bar leave.
    root->addWidget(scroll, 1);

    root->addWidget(divider(this));

    // Bottom bar
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 16, 16, 16);
    bottom->addStretch();
    auto *close = new QPushButton(t(L::about_close_button), this);
    close->setObjectName(QStringLiteral("aboutCloseButton"));
    // Enter presses this button when the view sits in a dialog.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a view built without a callback ignores the
        // click.
        if (m_dismiss) {
            m_dismiss();
        }
    });
    bottom->addWidget(close);
    root->addLayout(bottom);

    // Must come after the widgets are built, since it uses the name and version labels and the
    // filled lists.
    restyle();
}

void AboutView::changeEvent(QEvent *event)
{
    // setPalette() in restyle() itself sends a PaletteChange to this widget, so this branch is
    // also entered from inside restyle(), where m_restyling stops the recursion.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange
        || event->type() == QEvent::StyleChange) {
        restyle();
    }
    QWidget::changeEvent(event);
}

void AboutView::restyle()
{
    // Without this guard, setPalette() below would lead through changeEvent() back here before the
    // first pass had finished.
    if (m_restyling) {
        return;
    }
    m_restyling = true;
    // Starts from the current palette, so roles not set here keep their colours.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, HV::papier());
    palette.setColor(QPalette::Base, HV::papier());
    palette.setColor(QPalette::WindowText, HV::tinte());
    setPalette(palette);
    HV::setTextColor(m_nameLabel, HV::tinte());
    HV::setTextColor(m_versionLabel, HV::grau());
    for (QToolButton *button : std::as_const(m_linkButtons)) {
        HV::setTextColor(button, HV::signalText());
    }
    for (QLabel *label : std::as_const(m_secondaryLabels)) {
        HV::setTextColor(label, HV::grau());
    }
    for (QLabel *label : std::as_const(m_primaryLabels)) {
        HV::setTextColor(label, HV::tinte());
    }
    m_restyling = false;
}

// Opens the licence message without blocking. m_showLicensePlaceholder stays set from here until
// the box reports that it finished, so further clicks in between do not open a second one.
void AboutView::showLicensePlaceholder()
{
    if (m_showLicensePlaceholder) {
        return;
    }
    m_showLicensePlaceholder = true;
    auto *alert = new QMessageBox(QMessageBox::NoIcon, t(L::about_license_placeholder_title),
                                  t(L::about_license_placeholder_message), QMessageBox::NoButton, this);
    alert->setObjectName(QStringLiteral("licenseAlert"));
    // A new box is made on each call, so it has to free itself once closed instead of piling up
    // under the view.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // The box was created without standard buttons, so this is its only one, and Escape triggers
    // it too.
    QPushButton *close = alert->addButton(t(L::about_close_button), QMessageBox::RejectRole);
    close->setObjectName(QStringLiteral("licenseAlertCloseButton"));
    connect(alert, &QMessageBox::finished, this, [this] { m_showLicensePlaceholder = false; });
    // Returns at once, unlike exec(); the flag is therefore cleared in the finished handler and
    // not after this line.
    alert->open();
}

// ---------------------------------------------------------------------------------------------

AboutWindowController &AboutWindowController::shared()
{
    // Kept until the process ends: closing the window only hides it.
    static auto *controller = new AboutWindowController;
    return *controller;
}

AboutWindowController::AboutWindowController()
    : m_window(new QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint))
    , m_view(nullptr)
{
    m_window->setObjectName(QStringLiteral("aboutWindow"));
    // The About window alone never keeps the program running.
    m_window->setAttribute(Qt::WA_QuitOnClose, false);
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Created in the body because it needs the finished dialog twice: as its parent, which then
    // owns it, and in the callback. The dialog is not set to delete itself on close, so the same
    // view is shown again next time.
    m_view = new AboutView([window = m_window] { window->close(); }, m_window);
    layout->addWidget(m_view);
    // Ties the dialog to its layout's size hint; with zero margins that is the view's fixed size,
    // and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Can be called whether the window is hidden or already open; an open one is centred again and
// brought forward.
void AboutWindowController::showWindow()
{
    m_window->setWindowTitle(LocalizationManager::shared().t(L::about_window_title));
    // Has to run before the frame is measured, or the centring below would work from an outdated
    // size.
    m_window->adjustSize();
    // Falls back to the primary screen; with no screen at all the window is shown without being
    // moved.
    if (QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = m_window->frameGeometry();
        // Centres within the area left free by panels and docks. A frame 400 wide on an area 1920
        // wide starting at 0 gets its left edge at 760.
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    m_window->show();
    // show() changes nothing for a window that is already visible, so raising and activating are
    // what bring it to the front.
    m_window->raise();
    m_window->activateWindow();
}
