#pragma once

#include "HalvestraTheme.h"

#include <QString>

#include <functional>

class QLabel;
class QScrollArea;

// The settings sheet: a header with the category's title and Done, and a scrolling content
// area. The main window makes a fresh panel at every opening, hands it the action that closes
// the sheet, and asks it to follow "settingsPanelCategory" when that is changed from outside
// while the sheet is shown.
class SettingsPanel final : public TokenPanel
{
    Q_OBJECT

public:
    explicit SettingsPanel(std::function<void()> close, QWidget *parent = nullptr);

    static constexpr QSize panelSize{500, 540};

    // Shows the category stored under "settingsPanelCategory", if it is not the one shown.
    void selectStoredCategory();
    // The raw text of the category shown.
    QString shownCategory() const { return m_shownCategory; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    std::function<void()> m_close;
    QString m_shownCategory;
    QLabel *m_title = nullptr;
    QScrollArea *m_content = nullptr;
};
