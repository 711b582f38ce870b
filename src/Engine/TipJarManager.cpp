/*
 * Offers the tips, loads their products from a store and carries out purchases. A fixed table
 * supplies the product IDs requested and the texts and symbol shown for each. Loading and
 * purchasing are coroutines that publish their progress through members and change signals. Either
 * may resume after the manager is gone, so they hold the store themselves and check a guarded
 * pointer before touching members.
 */
#include "TipJarManager.h"

#include "Models/LocalizationManager.h"

#include <QCoroFuture>
#include <QPointer>

#include <algorithm>
#include <array>

namespace {

struct TipTexts {
    const char16_t *productID;
    L title;
    L subtitle;
    L thanks;
    const char16_t *symbol;
};

// The order here is the order of productIDs(). Texts are kept as keys and looked up at each call,
// so no translated string is stored.
constexpr std::array tips = {
    TipTexts{u"com.local.pagora.tip_3_99", L::tip_coffee_title, L::tip_coffee_subtitle, L::tip_coffee_thanks,
             u"\u2615"},
    TipTexts{u"com.local.pagora.tip_9_99", L::tip_wrap_title, L::tip_wrap_subtitle, L::tip_wrap_thanks,
             u"\U0001F32F"},
    TipTexts{u"com.local.pagora.tip_19_99", L::tip_pizza_title, L::tip_pizza_subtitle, L::tip_pizza_thanks,
             u"\U0001F355"},
};

// The result points into the constant table and stays valid for the whole run; an unknown ID gives
// null, which each caller replaces with a default.
const TipTexts *tipFor(const QString &productID)
{
    const auto found = std::find_if(tips.begin(), tips.end(),
                                    [&](const TipTexts &tip) { return productID == QStringView(tip.productID); });
    return found == tips.end() ? nullptr : &*found;
}

QString describe(const std::exception &error)
{
    // Tried first because these errors carry their text for the user in localizedDescription()
    // rather than what().
    if (const auto *pagoraError = dynamic_cast<const PagoraError *>(&error)) {
        return pagoraError->localizedDescription();
    }
    return QString::fromUtf8(error.what());
}

} // namespace

TipJarManager &TipJarManager::shared()
{
    // Never destroyed: a store request may still be under way when the process ends.
    static auto *const manager = new TipJarManager(Store::platformStore());
    return *manager;
}

TipJarManager::TipJarManager(std::shared_ptr<Store> store, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
{
    // A QCoro task starts at once and runs on when its result is dropped. Loading is therefore
    // already under way when the constructor returns, and signals sent before the first suspension
    // reach no listener.
    loadProducts();
}

const QStringList &TipJarManager::productIDs()
{
    static const QStringList ids = [] {
        QStringList list;
        for (const TipTexts &tip : tips) {
            list.append(QString::fromUtf16(tip.productID));
        }
        return list;
    }();
    return ids;
}

QString TipJarManager::title(const QString &productID)
{
    const TipTexts *tip = tipFor(productID);
    return tip ? LocalizationManager::shared().t(tip->title) : QString();
}

QString TipJarManager::subtitle(const QString &productID)
{
    const TipTexts *tip = tipFor(productID);
    return tip ? LocalizationManager::shared().t(tip->subtitle) : QString();
}

QString TipJarManager::thankYouText(const QString &productID)
{
    const TipTexts *tip = tipFor(productID);
    return LocalizationManager::shared().t(tip ? tip->thanks : L::tip_default_thanks);
}

QString TipJarManager::symbol(const QString &productID)
{
    const TipTexts *tip = tipFor(productID);
    return tip ? QString::fromUtf16(tip->symbol) : QStringLiteral(u"\U0001F49B");
}

void TipJarManager::setShowThankYou(bool shown)
{
    // Setting the same value again sends no signal, so listeners hear only real changes.
    if (m_showThankYou == shown) {
        return;
    }
    m_showThankYou = shown;
    Q_EMIT showThankYouChanged(shown);
}

void TipJarManager::setLoading(bool loading)
{
    if (m_isLoading == loading) {
        return;
    }
    m_isLoading = loading;
    Q_EMIT isLoadingChanged(loading);
}

void TipJarManager::setPurchasingID(std::optional<QString> id)
{
    if (m_purchasingID == id) {
        return;
    }
    m_purchasingID = std::move(id);
    Q_EMIT purchasingIDChanged();
}

QCoro::Task<> TipJarManager::loadProducts()
{
    // The store outlives this object; a test's manager may go before its store answers.
    QPointer<TipJarManager> self(this);
    const std::shared_ptr<Store> store = m_store;
    setLoading(true);
    QList<StoreProduct> loaded;
    try {
        loaded = co_await store->products(productIDs());
        // Cheapest first; products of equal price keep the order in which the store gave them.
        std::stable_sort(loaded.begin(), loaded.end(),
                         [](const StoreProduct &a, const StoreProduct &b) { return a.price < b.price; });
    } catch (const std::exception &) {
        // An unreachable store looks the same as one that knows no tips.
        loaded.clear();
    }
    if (!self) {
        co_return;
    }
    // The list is published before loading ends, so a listener to isLoadingChanged(false) already
    // finds the new products.
    m_products = std::move(loaded);
    Q_EMIT productsChanged();
    setLoading(false);
}

// The product is taken by value because a reference could dangle once the coroutine is suspended.
QCoro::Task<> TipJarManager::purchase(StoreProduct product)
{
    QPointer<TipJarManager> self(this);
    const std::shared_ptr<Store> store = m_store;
    setPurchasingID(product.id);
    std::optional<QString> failure;
    try {
        const PurchaseResult result = co_await store->purchase(product);
        // All three conditions must hold. Any other result ends quietly, with neither thanks nor
        // an error, and its transaction is not finished here.
        if (result.outcome == PurchaseResult::Outcome::success && result.verified && result.transaction) {
            // Finishing comes before the thanks, so if it throws, the user sees the error instead.
            // It also runs when the manager has gone, since it needs only the local store.
            co_await store->finish(*result.transaction);
            if (self) {
                // The text is set before the flag, so whatever reacts to the flag finds the right
                // message.
                m_thankYouMessage = thankYouText(product.id);
                Q_EMIT thankYouMessageChanged(m_thankYouMessage);
                setShowThankYou(true);
            }
        }
    } catch (const std::exception &error) {
        // Only the text is kept, as the exception ends with this handler; members wait until the
        // pointer has been checked.
        failure = describe(error);
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        m_errorMessage = std::move(failure);
        // Sent even when the text equals the previous one, so a repeated failure is announced
        // again.
        Q_EMIT errorMessageChanged();
    }
    // Reached after success and failure alike, once the thanks or the error is in place.
    setPurchasingID(std::nullopt);
}
