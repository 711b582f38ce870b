#pragma once

#include "SettingsForm.h"

class ActivityIndicator;
class QMessageBox;
class TipJarManager;

// The support category: the tips of the shared tip jar, cheapest first, with the store's prices.
// Every showing starts a new load; a verified purchase is thanked for in an alert.
class TipJarTab final : public SettingsForm
{
    Q_OBJECT

public:
    explicit TipJarTab(TipJarManager &manager, QWidget *parent = nullptr);

    // The thank-you alert while it is open.
    QMessageBox *thankYouAlert() const { return m_alert; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showProducts();
    void showError();
    void showThankYou(bool shown);

    TipJarManager &m_manager;
    ActivityIndicator *m_loading = nullptr;
    QWidget *m_list = nullptr;
    QWidget *m_unavailable = nullptr;
    TokenLabel *m_error = nullptr;
    QMessageBox *m_alert = nullptr;
};
