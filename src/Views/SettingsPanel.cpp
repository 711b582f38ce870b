#include "SettingsPanel.h"

#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <array>

namespace {

struct CategoryTitle {
    const char16_t *raw;
    L title;
};

// The categories in bar order; a stored text that names none shows the first.
constexpr std::array categories = {
    CategoryTitle{u"general", L::settings_tab_general}, CategoryTitle{u"output", L::settings_area_output},
    CategoryTitle{u"text", L::settings_area_text},      CategoryTitle{u"ai", L::settings_tab_ai},
    CategoryTitle{u"support", L::settings_tab_support},
};

const CategoryTitle &categoryFor(const QString &raw)
{
    for (const auto &category : categories) {
        if (raw == QStringView(category.raw)) {
            return category;
        }
    }
    return categories.front();
}

} // namespace

SettingsPanel::SettingsPanel(std::function<void()> close, QWidget *parent)
    : TokenPanel(HV::Token::papier2, parent)
    , m_close(std::move(close))
{
    setObjectName(QStringLiteral("settingsPanel"));
    setFixedSize(panelSize);
    setFont(HV::manrope(13));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("settingsHeader"));
    header->setFixedHeight(44);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 0, 16, 0);
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("settingsTitleLabel"));
    m_title->setFont(HV::manrope(15, QFont::Bold));
    headerLayout->addWidget(m_title);
    headerLayout->addStretch();
    auto *done = new HVButton(LocalizationManager::shared().t(L::settings_done_button), true, header);
    done->setObjectName(QStringLiteral("settingsDoneButton"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, [this] { m_close(); });
    headerLayout->addWidget(done);
    root->addWidget(header);

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { m_close(); });

    m_content = new QScrollArea(this);
    m_content->setObjectName(QStringLiteral("settingsContentScrollArea"));
    m_content->setFrameShape(QFrame::NoFrame);
    m_content->setWidgetResizable(true);
    m_content->viewport()->setAutoFillBackground(false);
    root->addWidget(m_content, 1);

    selectStoredCategory();
    restyle();
}

void SettingsPanel::selectStoredCategory()
{
    const CategoryTitle &category = categoryFor(AppSettings::shared().settingsPanelCategory());
    const QString raw = QString::fromUtf16(category.raw);
    if (raw == m_shownCategory) {
        return;
    }
    m_shownCategory = raw;
    m_title->setText(LocalizationManager::shared().t(category.title));
}

void SettingsPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
    TokenPanel::changeEvent(event);
}

void SettingsPanel::restyle()
{
    HV::setTextColor(m_title, HV::tinte());
}
