#pragma once

#include "Models/LocalizationKeys.h"
#include "Platform/Store.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

// The tip jar's store object: loads the three tips, buys one and publishes what the support tab
// draws. A tip buys nothing; a verified purchase is finished and thanked for. Lives on the main
// thread; the store requests are awaited without blocking it.
class TipJarManager final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool showThankYou READ showThankYou WRITE setShowThankYou NOTIFY showThankYouChanged)
    Q_PROPERTY(QString thankYouMessage READ thankYouMessage NOTIFY thankYouMessageChanged)

public:
    // Uses the platform's store. Created on first use and kept until the process ends.
    static TipJarManager &shared();

    // Starts one load at once, as every store object does when it is made.
    explicit TipJarManager(std::shared_ptr<Store> store, QObject *parent = nullptr);

    static const QStringList &productIDs();

    // The table texts of a product identifier; an identifier outside the table has an empty title
    // and subtitle, a generic thank-you and a heart.
    static QString title(const QString &productID);
    static QString subtitle(const QString &productID);
    static QString thankYouText(const QString &productID);
    static QString symbol(const QString &productID);

    // Sorted by price, cheapest first; equal prices keep the store's order.
    const QList<StoreProduct> &products() const { return m_products; }
    bool isLoading() const { return m_isLoading; }
    // The product being bought, if any.
    const std::optional<QString> &purchasingID() const { return m_purchasingID; }
    bool showThankYou() const { return m_showThankYou; }
    void setShowThankYou(bool shown);
    const QString &thankYouMessage() const { return m_thankYouMessage; }
    // The text of the last failed purchase. Nothing clears it; a later failure replaces it.
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }

    // A failed request leaves the list empty and shows nothing for the error. Overlapping loads
    // are not serialized: the one that ends last decides the list.
    QCoro::Task<> loadProducts();
    // Only a success with a verified transaction is finished and thanked for; cancelling, a
    // pending approval and an unverified transaction end silently.
    QCoro::Task<> purchase(StoreProduct product);

Q_SIGNALS:
    void productsChanged();
    void isLoadingChanged(bool loading);
    void purchasingIDChanged();
    void showThankYouChanged(bool shown);
    void thankYouMessageChanged(const QString &message);
    void errorMessageChanged();

private:
    void setLoading(bool loading);
    void setPurchasingID(std::optional<QString> id);

    std::shared_ptr<Store> m_store;
    QList<StoreProduct> m_products;
    bool m_isLoading = true;
    std::optional<QString> m_purchasingID;
    bool m_showThankYou = false;
    QString m_thankYouMessage;
    std::optional<QString> m_errorMessage;
};
