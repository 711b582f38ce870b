#pragma once

#include "HalvestraTheme.h"
#include "SettingsCategory.h"

#include <QAbstractButton>
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

// One button of the settings sheet's icon bar: the category's icon, in the accent with an
// underline while its category is shown.
class SettingsCategoryButton final : public QAbstractButton
{
    Q_OBJECT

public:
    SettingsCategoryButton(SettingsCategory category, QWidget *parent = nullptr);

    SettingsCategory category() const { return m_category; }
    QSize sizeHint() const override { return {height, height}; }

    static constexpr int height = 32;
    static constexpr int underline = 2;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SettingsCategory m_category;
};

// The settings sheet: a header with the category's title and Done, the icon bar and a scrolling
// content area with the chosen category's tabs. The only value of its own is the category shown,
// kept as "settingsPanelCategory"; every control of the tabs writes its setting itself, so
// closing has nothing to save. Done, Return and Escape all call `close`.
//
// The main window makes a fresh panel at every opening. Writing "settingsPanelCategory" while it
// is shown switches it to that category.
class SettingsPanel final : public TokenPanel
{
    Q_OBJECT

public:
    explicit SettingsPanel(std::function<void()> close, QWidget *parent = nullptr);

    static constexpr QSize panelSize{500, 540};
    static constexpr int contentWidth = 452;

    // Shows the category stored under "settingsPanelCategory", if it is not the one shown.
    void selectStoredCategory();
    // The raw text of the category shown.
    QString shownCategory() const;
    // The tabs of the category shown, top to bottom.
    const QList<QWidget *> &tabs() const { return m_tabs; }

protected:
    void changeEvent(QEvent *event) override;

private:
    // A stored text that names no category shows general; the text itself is left as it is.
    void showCategory(const QString &storedRaw);
    void restyle();

    std::function<void()> m_close;
    SettingsCategory m_shown = SettingsCategory::general;
    bool m_built = false;
    QLabel *m_title = nullptr;
    QList<SettingsCategoryButton *> m_buttons;
    QScrollArea *m_scrollArea = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QList<QWidget *> m_tabs;
};
