#include "Store.h"

#include <QPromise>

PurchaseResult PurchaseResult::verifiedSuccess(StoreTransaction transaction)
{
    return {Outcome::success, std::move(transaction), true};
}

PurchaseResult PurchaseResult::unverifiedSuccess(StoreTransaction transaction)
{
    return {Outcome::success, std::move(transaction), false};
}

PurchaseResult PurchaseResult::cancelled()
{
    return {Outcome::userCancelled, std::nullopt, false};
}

PurchaseResult PurchaseResult::pendingApproval()
{
    return {Outcome::pending, std::nullopt, false};
}

StoreError::StoreError(QString description)
    : m_description(std::move(description))
{
}

namespace {

template <typename T>
QFuture<T> readyFuture(T value)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return future;
}

// No store sells this application's products on Linux, so the list is always empty and nothing
// can be bought.
class UnavailableStore final : public Store
{
public:
    QFuture<QList<StoreProduct>> products(const QStringList &) override { return readyFuture(QList<StoreProduct>{}); }

    QFuture<PurchaseResult> purchase(const StoreProduct &) override
    {
        // Unreachable through the tip jar, which never lists a product from this store.
        return readyFuture(PurchaseResult::cancelled());
    }

    QFuture<void> finish(const StoreTransaction &) override
    {
        QPromise<void> promise;
        QFuture<void> future = promise.future();
        promise.start();
        promise.finish();
        return future;
    }
};

} // namespace

std::shared_ptr<Store> Store::platformStore()
{
    static const auto store = std::make_shared<UnavailableStore>();
    return store;
}
