#pragma once

#include "Platform/Store.h"

#include <QFuture>
#include <QList>
#include <QPromise>

#include <exception>
#include <memory>
#include <optional>

// A store that answers as a test tells it. Requests either answer at once or are held until the
// test releases them, so a test can look at the state while a request is under way.
class ScriptedStore final : public Store
{
public:
    QList<StoreProduct> catalog;
    // When set, a products request fails with this error.
    std::optional<QString> productsError;
    bool holdRequests = false;
    QStringList requestedIDs;
    QList<StoreTransaction> finished;
    QList<StoreProduct> bought;

    static StoreProduct product(const QString &id, qint64 cents, const QString &displayPrice)
    {
        return StoreProduct{id, StorePrice::fromCents(cents), displayPrice};
    }

    QFuture<QList<StoreProduct>> products(const QStringList &ids) override
    {
        requestedIDs = ids;
        auto promise = std::make_shared<QPromise<QList<StoreProduct>>>();
        QFuture<QList<StoreProduct>> future = promise->future();
        promise->start();
        if (holdRequests) {
            m_heldLoads.append(promise);
        } else {
            answerLoad(*promise);
        }
        return future;
    }

    QFuture<PurchaseResult> purchase(const StoreProduct &product) override
    {
        bought.append(product);
        auto promise = std::make_shared<QPromise<PurchaseResult>>();
        QFuture<PurchaseResult> future = promise->future();
        promise->start();
        m_heldPurchases.append(promise);
        return future;
    }

    QFuture<void> finish(const StoreTransaction &transaction) override
    {
        finished.append(transaction);
        QPromise<void> promise;
        QFuture<void> future = promise.future();
        promise.start();
        promise.finish();
        return future;
    }

    int heldLoads() const { return int(m_heldLoads.size()); }

    // Answers the oldest held products request with the catalog as it is now.
    void releaseLoad()
    {
        auto promise = m_heldLoads.takeFirst();
        answerLoad(*promise);
    }

    // Ends the oldest purchase with `result`, or with a store error when `error` is given.
    void answerPurchase(const PurchaseResult &result)
    {
        auto promise = m_heldPurchases.takeFirst();
        promise->addResult(result);
        promise->finish();
    }
    void failPurchase(const QString &error)
    {
        auto promise = m_heldPurchases.takeFirst();
        promise->setException(std::make_exception_ptr(StoreError(error)));
        promise->finish();
    }

private:
    void answerLoad(QPromise<QList<StoreProduct>> &promise)
    {
        if (productsError) {
            promise.setException(std::make_exception_ptr(StoreError(*productsError)));
        } else {
            promise.addResult(catalog);
        }
        promise.finish();
    }

    QList<std::shared_ptr<QPromise<QList<StoreProduct>>>> m_heldLoads;
    QList<std::shared_ptr<QPromise<PurchaseResult>>> m_heldPurchases;
};
