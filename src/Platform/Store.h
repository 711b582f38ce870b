#pragma once

#include "Models/PagoraError.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <compare>
#include <memory>
#include <optional>

// The platform store for in-app purchases: products by identifier, buying one, and finishing a
// verified transaction. Every operation answers through a QFuture, so callers on the main thread
// await it without blocking; a failing request finishes its future with a StoreError.

// A price as an exact decimal, in millionths of the currency unit, so that prices compare without
// rounding.
struct StorePrice {
    qint64 micros = 0;

    static constexpr StorePrice fromCents(qint64 cents) { return StorePrice{cents * 10'000}; }
    auto operator<=>(const StorePrice &) const = default;
};

struct StoreProduct {
    QString id;
    StorePrice price;
    // The price as the store formats it for the user; shown unchanged.
    QString displayPrice;

    bool operator==(const StoreProduct &) const = default;
};

struct StoreTransaction {
    quint64 id = 0;
    QString productID;

    bool operator==(const StoreTransaction &) const = default;
};

// How a purchase ended when it did not fail.
struct PurchaseResult {
    enum class Outcome { success, userCancelled, pending };

    Outcome outcome = Outcome::userCancelled;
    // With success: the transaction and whether the store could verify it.
    std::optional<StoreTransaction> transaction;
    bool verified = false;

    static PurchaseResult verifiedSuccess(StoreTransaction transaction);
    static PurchaseResult unverifiedSuccess(StoreTransaction transaction);
    static PurchaseResult cancelled();
    static PurchaseResult pendingApproval();
};

// A request the store could not carry out; the description is the store's own text.
class StoreError final : public PagoraError
{
public:
    explicit StoreError(QString description);
    QString localizedDescription() const override { return m_description; }

private:
    QString m_description;
};

class Store
{
public:
    virtual ~Store() = default;

    // The products the store knows among `ids`, in the store's own order.
    virtual QFuture<QList<StoreProduct>> products(const QStringList &ids) = 0;
    virtual QFuture<PurchaseResult> purchase(const StoreProduct &product) = 0;
    // Tells the store that a verified transaction has been delivered.
    virtual QFuture<void> finish(const StoreTransaction &transaction) = 0;

    // The store of this platform. Linux has none for this application: it knows no products.
    static std::shared_ptr<Store> platformStore();
};
