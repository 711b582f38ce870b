/*
 * Builds the tip jar page once and then mirrors the state of a TipJarManager in it. Showing the
 * page asks the manager to load; its change signals lead back to showProducts(), showError() and
 * showThankYou(), which read what they show from the manager. The product rows are rebuilt on each
 * call, while the other widgets are only shown, hidden or given new text. The thank-you flag lives
 * in the manager, so it can outlast one tab and be picked up by the next.
 */
#include "TipJarTab.h"

#include "ActivityIndicator.h"
#include "Engine/TipJarManager.h"
#include "Models/LocalizationManager.h"
#include "TipButton.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// A label in a fixed colour that the appearance does not change.
QLabel *coloredLabel(const QString &text, const QColor &color, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    HV::setTextColor(label, color);
    return label;
}

const QColor orange(255, 149, 0);
const QColor red(255, 59, 48);

} // namespace

TipJarTab::TipJarTab(TipJarManager &manager, QWidget *parent)
    : SettingsForm(parent)
    , m_manager(manager)
{
    setObjectName(QStringLiteral("tipJarTab"));
    setContentsMargins(16, 16, 16, 16);
    const LocalizationManager &localization = LocalizationManager::shared();

    QVBoxLayout *header = addSection();
    auto *title = sectionTitle(QStringLiteral("\u2615 ") + localization.t(L::tipjar_title), this);
    title->setObjectName(QStringLiteral("tipJarTitleLabel"));
    title->setFont(HV::manrope(13, QFont::Bold));
    header->addWidget(title);
    header->addWidget(caption(localization.t(L::tipjar_description), this));

    QVBoxLayout *products = addSection();
    m_loading = new ActivityIndicator(this);
    m_loading->setObjectName(QStringLiteral("tipJarLoadingIndicator"));
    products->addWidget(m_loading, 0, Qt::AlignHCenter);

    m_list = new QWidget(this);
    m_list->setObjectName(QStringLiteral("tipJarProductList"));
    auto *listLayout = new QVBoxLayout(m_list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(10);
    products->addWidget(m_list);

    m_unavailable = new QWidget(this);
    m_unavailable->setObjectName(QStringLiteral("tipJarUnavailable"));
    auto *unavailableLayout = new QVBoxLayout(m_unavailable);
    unavailableLayout->setContentsMargins(0, 0, 0, 0);
    unavailableLayout->setSpacing(6);
    auto *unavailableRow = new QHBoxLayout;
    unavailableRow->setSpacing(6);
    unavailableRow->addWidget(coloredLabel(HV::glyph(HV::Symbol::warning), orange, HV::symbolFont(15), m_unavailable));
    auto *unavailableLabel =
        coloredLabel(localization.t(L::products_unavailable_label), orange, HV::manrope(13), m_unavailable);
    unavailableLabel->setObjectName(QStringLiteral("productsUnavailableLabel"));
    unavailableRow->addWidget(unavailableLabel, 1);
    unavailableLayout->addLayout(unavailableRow);
    unavailableLayout->addWidget(caption(localization.t(L::products_unavailable_desc), m_unavailable));
    products->addWidget(m_unavailable);

    QVBoxLayout *error = addSection();
    m_error = caption(QString(), this);
    m_error->setObjectName(QStringLiteral("tipJarErrorLabel"));
    HV::setTextColor(m_error, red);
    error->addWidget(m_error);

    QVBoxLayout *footer = addSection();
    auto *note = caption(localization.t(L::thank_you_message) + QStringLiteral(" \U0001F64F"), this);
    note->setFont(HV::manrope(10));
    footer->addWidget(note);

    // Both signals lead to the same method, which works everything out from the manager's state,
    // so the order in which they arrive does not matter.
    connect(&m_manager, &TipJarManager::isLoadingChanged, this, &TipJarTab::showProducts);
    connect(&m_manager, &TipJarManager::productsChanged, this, &TipJarTab::showProducts);
    connect(&m_manager, &TipJarManager::errorMessageChanged, this, &TipJarTab::showError);
    connect(&m_manager, &TipJarManager::showThankYouChanged, this, &TipJarTab::showThankYou);
    // The signals report only later changes, so the state the manager already has is shown here.
    showProducts();
    showError();
    if (m_manager.showThankYou()) {
        // Left open by an earlier tab that was closed before its alert.
        showThankYou(true);
    }
}

void TipJarTab::showEvent(QShowEvent *event)
{
    SettingsForm::showEvent(event);
    // Spontaneous show events come from the window system, such as when a minimised window is
    // restored; they start no new load.
    if (!event->spontaneous()) {
        m_manager.loadProducts();
    }
}

void TipJarTab::showProducts()
{
    const bool loading = m_manager.isLoading();
    // One of the three widgets is visible at a time: the indicator while loading, the list once
    // there are products, the notice when loading is over and there are none.
    const bool listed = !loading && !m_manager.products().isEmpty();
    m_loading->setVisible(loading);
    m_unavailable->setVisible(!loading && !listed);
    m_list->setVisible(listed);

    // The old rows go first, or each call would add the same tips again. Deleting a row also takes
    // it out of the list's layout.
    qDeleteAll(m_list->findChildren<TipButton *>(Qt::FindDirectChildrenOnly));
    if (listed) {
        for (const StoreProduct &product : m_manager.products()) {
            m_list->layout()->addWidget(new TipButton(product, m_manager, m_list));
        }
    }
}

void TipJarTab::showError()
{
    const std::optional<QString> &message = m_manager.errorMessage();
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    // The section keeps no room while there is nothing to say.
    m_error->parentWidget()->setVisible(message.has_value());
}

void TipJarTab::showThankYou(bool shown)
{
    if (!shown) {
        if (m_alert) {
            // Closing ends in the finished handler below, which clears m_alert and resets the
            // flag.
            m_alert->close();
        }
        return;
    }
    if (m_alert) {
        // An alert that is still open takes the new message, so no second one is stacked on it.
        m_alert->setInformativeText(m_manager.thankYouMessage());
        return;
    }
    const LocalizationManager &localization = LocalizationManager::shared();
    const QString title = localization.t(L::thank_you_title) + QStringLiteral(" \U0001F389");
    m_alert = new QMessageBox(QMessageBox::NoIcon, title, title, QMessageBox::NoButton, window());
    m_alert->setInformativeText(m_manager.thankYouMessage());
    m_alert->setObjectName(QStringLiteral("thankYouAlert"));
    // The alert deletes itself on closing, which is why the finished handler has to drop the
    // pointer.
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert->addButton(localization.t(L::ok_button), QMessageBox::AcceptRole);
    m_alert->setWindowModality(Qt::WindowModal);
    // The tab is the context of this connection: once it is destroyed, closing the alert no longer
    // resets the manager's flag, and the next tab opens the alert again.
    connect(m_alert, &QDialog::finished, this, [this] {
        // Cleared before the flag is reset, because that change can call showThankYou(false),
        // which would otherwise try to close the alert again.
        m_alert = nullptr;
        m_manager.setShowThankYou(false);
    });
    m_alert->open();
}
