/*
 * Assembles the settings sheet and swaps its page when the category changes. A click on an icon
 * only writes the category to AppSettings; the change signal then brings it to showCategory, which
 * updates the title, the buttons and the tabs. Changes made elsewhere take the same path, so the
 * stored value drives the display. Colours are applied by restyle, once at the end of construction
 * and again whenever the application's palette changes.
 */
#include "SettingsPanel.h"

#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "SettingsForm.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

SettingsCategoryButton::SettingsCategoryButton(SettingsCategory category, QWidget *parent)
    : QAbstractButton(parent)
    , m_category(category)
{
    // The name starts with the category's stored text, for example generalCategoryButton.
    setObjectName(Enums::rawValue(category) + QStringLiteral("CategoryButton"));
    setCheckable(true);
    // Applies among buttons with the same parent, so all category buttons have to be children of
    // the one bar.
    setAutoExclusive(true);
    setToolTip(SettingsCategories::title(category));
    setAccessibleName(toolTip());
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsCategoryButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color = isChecked() ? HV::signal() : HV::grau();
    painter.setPen(color);
    painter.setFont(HV::symbolFont(14));
    // The icon is centred in the 30 pixels above the underline in both states, so it does not move
    // when the button is selected.
    painter.drawText(rect().adjusted(0, 0, 0, -underline), Qt::AlignCenter, HV::glyph(SettingsCategories::icon(m_category)));
    if (isChecked()) {
        painter.fillRect(QRect(0, height - underline, width(), underline), HV::signal());
    }
}

// The function passed as close has to be callable, since Done and Escape invoke it without a check
// and an empty std::function throws.
SettingsPanel::SettingsPanel(std::function<void()> close, QWidget *parent)
    : TokenPanel(HV::Token::papier2, parent)
    , m_close(std::move(close))
{
    setObjectName(QStringLiteral("settingsPanel"));
    setFixedSize(panelSize);
    setFont(HV::manrope(13));
    const LocalizationManager &localization = LocalizationManager::shared();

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
    auto *done = new HVButton(localization.t(L::settings_done_button), true, header);
    done->setObjectName(QStringLiteral("settingsDoneButton"));
    // Return presses it wherever the panel is hosted in a dialog.
    done->setDefault(true);
    done->setAutoDefault(true);
    connect(done, &QPushButton::clicked, this, [this] { m_close(); });
    headerLayout->addWidget(done);
    root->addWidget(header);

    // The cancel key closes exactly as Done does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName(QStringLiteral("settingsEscapeShortcut"));
    // Limits Escape to the time when the keyboard focus is in the panel or one of its children.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { m_close(); });

    auto *bar = new TokenPanel(HV::Token::papier2, this);
    bar->setObjectName(QStringLiteral("settingsCategoryBar"));
    bar->setBottomLine(HV::Token::linie);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    for (const SettingsCategory category : Enums::allCases<SettingsCategory>()) {
        auto *button = new SettingsCategoryButton(category, bar);
        connect(button, &QAbstractButton::clicked, this, [category] {
            AppSettings::shared().setSettingsPanelCategory(Enums::rawValue(category));
        });
        m_buttons.append(button);
        barLayout->addWidget(button);
    }
    root->addWidget(bar);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("settingsContentScrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("settingsContent"));
    auto *contentOuter = new QVBoxLayout(content);
    // The left margin of 24 and the column of 452 use 476 of the panel's 500 pixels. The other 24
    // stay free on the right, where the vertical scroll bar can appear without covering the
    // controls.
    contentOuter->setContentsMargins(24, 8, 0, 8);
    contentOuter->setSpacing(0);
    auto *column = new QWidget(content);
    column->setFixedWidth(contentWidth);
    m_contentLayout = new QVBoxLayout(column);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(SettingsForm::sectionSpacing);
    contentOuter->addWidget(column, 0, Qt::AlignTop | Qt::AlignLeft);
    contentOuter->addStretch();
    // The scroll area takes ownership of the content here, and Qt requires the content's layout to
    // be in place before this call.
    m_scrollArea->setWidget(content);
    // The panel's own background shows through the scroll area.
    m_scrollArea->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns automatic background filling on for the widget it
    // receives.
    content->setAutoFillBackground(false);
    root->addWidget(m_scrollArea, 1);

    connect(&AppSettings::shared(), &AppSettings::settingsPanelCategoryChanged, this, &SettingsPanel::showCategory);
    // Builds the first page, so the title, the buttons and the content layout must already exist.
    showCategory(AppSettings::shared().settingsPanelCategory());
    restyle();
}

void SettingsPanel::selectStoredCategory()
{
    showCategory(AppSettings::shared().settingsPanelCategory());
}

// For a stored text that names no category this returns general, not the stored text.
QString SettingsPanel::shownCategory() const
{
    return Enums::rawValue(m_shown);
}

void SettingsPanel::showCategory(const QString &storedRaw)
{
    const SettingsCategory category = Enums::match<SettingsCategory>(storedRaw).value_or(SettingsCategory::general);
    // m_shown starts as general, so without m_built a first call for general would return here and
    // leave the page empty. Later calls for the category already shown keep its tabs and their
    // state.
    if (m_built && category == m_shown) {
        return;
    }
    m_built = true;
    m_shown = category;
    m_title->setText(SettingsCategories::title(category));
    for (SettingsCategoryButton *button : std::as_const(m_buttons)) {
        // setChecked does not emit clicked, so marking the button does not write the category
        // again.
        button->setChecked(button->category() == category);
    }

    // Tabs and whatever state they hold are made afresh for every category shown.
    for (QWidget *tab : std::as_const(m_tabs)) {
        tab->hide();
        // Deletion waits for the event loop because the switch may have been started by a control
        // inside the old tab, whose code is still running. Hiding the tab first takes it out of
        // view and out of the layout at once.
        tab->deleteLater();
    }
    m_tabs = SettingsCategories::content(category, m_contentLayout->parentWidget());
    for (QWidget *tab : std::as_const(m_tabs)) {
        m_contentLayout->addWidget(tab);
        // Widgets added to a parent that is already visible start out hidden and need to be shown
        // explicitly.
        tab->show();
    }
    // The scroll area outlives the tabs, so without this a new category would open at the old
    // scroll position.
    m_scrollArea->verticalScrollBar()->setValue(0);
}

void SettingsPanel::changeEvent(QEvent *event)
{
    // restyle sets this widget's palette, which sends it a PaletteChange event. Reacting to that
    // event as well would make the panel call itself again.
    if (event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
    TokenPanel::changeEvent(event);
}

void SettingsPanel::restyle()
{
    // The sheet's text is ink and its controls are tinted with the accent, in every look.
    QPalette colors = palette();
    // Starting from the current palette leaves all its other colours as they are.
    colors.setColor(QPalette::Highlight, HV::signal());
    setPalette(colors);
    HV::setTextColor(this, HV::tinte());
    HV::setTextColor(m_title, HV::tinte());
}
