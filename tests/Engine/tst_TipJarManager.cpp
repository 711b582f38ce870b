/*
 * Checks how TipJarManager loads the tips, runs a purchase and picks its texts. A ScriptedStore
 * takes the place of a real shop: a test fills its catalog or error, constructs the manager, which
 * asks for the products at once, and later releases the answer to a load or purchase. Answers take
 * effect through the event loop, so tests wait with the QTRY macros before they look at the
 * result. The language is set to English first, because the expected texts are English.
 */
#include "Engine/TipJarManager.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"

#include "ScriptedStore.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets PurchaseResult be the type of a data column in otherOutcomesEndSilently_data(). The macro
// specializes a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(PurchaseResult)

namespace {

// The ids are written out here and not taken from TipJarManager, so comparing them with
// productIDs() notices a changed id or order.
const QString coffee = u"com.local.pagora.tip_3_99"_s;
const QString wrap = u"com.local.pagora.tip_9_99"_s;
const QString pizza = u"com.local.pagora.tip_19_99"_s;

QStringList idsOf(const QList<StoreProduct> &products)
{
    QStringList ids;
    for (const StoreProduct &product : products) {
        ids.append(product.id);
    }
    return ids;
}

} // namespace

class TipJarManagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        AppSettings::shared().setAppLanguageRaw(u"en"_s);
        // The texts come from LocalizationManager, so this makes sure that the setting has reached
        // it before a test compares any.
        QCOMPARE(LocalizationManager::shared().currentLanguage(), AppLanguage::en);
    }

    void asksForTheThreeTipsInOrder()
    {
        auto store = std::make_shared<ScriptedStore>();
        TipJarManager manager(store);
        // There is no waiting here: the request must have gone out by the time the constructor
        // returns.
        QCOMPARE(store->requestedIDs, QStringList({coffee, wrap, pizza}));
        QCOMPARE(TipJarManager::productIDs(), QStringList({coffee, wrap, pizza}));
    }

    void sortsByPrice_data()
    {
        QTest::addColumn<QList<StoreProduct>>("answer");
        QTest::addColumn<QStringList>("listed");
        // Prices are given in hundredths, 1999 for 19,99, next to the text for display. Sorting
        // uses the number.
        QTest::addRow("store order 19.99, 3.99, 9.99")
            << QList<StoreProduct>{ScriptedStore::product(pizza, 1999, u"19,99 €"_s),
                                   ScriptedStore::product(coffee, 399, u"3,99 €"_s),
                                   ScriptedStore::product(wrap, 999, u"9,99 €"_s)}
            << QStringList{coffee, wrap, pizza};
        // 10.00 would sort before 9.99 if prices were compared as texts.
        QTest::addRow("prices compared as numbers")
            << QList<StoreProduct>{ScriptedStore::product(pizza, 1000, u"10.00"_s),
                                   ScriptedStore::product(coffee, 999, u"9.99"_s)}
            << QStringList{coffee, pizza};
        // 199 comes first; the three products at 399 follow as the store gave them: wrap, coffee,
        // x. This needs a stable sort. The unknown id "x" also shows that products are not
        // filtered by id.
        QTest::addRow("equal prices keep the store order")
            << QList<StoreProduct>{ScriptedStore::product(wrap, 399, u"3.99"_s),
                                   ScriptedStore::product(pizza, 199, u"1.99"_s),
                                   ScriptedStore::product(coffee, 399, u"3.99"_s),
                                   ScriptedStore::product(u"x"_s, 399, u"3.99"_s)}
            << QStringList{pizza, wrap, coffee, u"x"_s};
    }

    void sortsByPrice()
    {
        QFETCH(QList<StoreProduct>, answer);
        QFETCH(QStringList, listed);
        auto store = std::make_shared<ScriptedStore>();
        // The catalog is filled before the manager exists, because constructing the manager
        // already starts the load.
        store->catalog = answer;
        TipJarManager manager(store);
        QTRY_VERIFY(!manager.isLoading());
        QCOMPARE(idsOf(manager.products()), listed);
    }

    void loadingLastsUntilTheStoreAnswers()
    {
        auto store = std::make_shared<ScriptedStore>();
        // With requests held, a load stays open until releaseLoad(), so the state in between can
        // be checked without depending on timing.
        store->holdRequests = true;
        store->catalog = {ScriptedStore::product(coffee, 399, u"3.99"_s)};
        TipJarManager manager(store);
        QVERIFY(manager.isLoading());
        store->releaseLoad();
        QTRY_VERIFY(!manager.isLoading());
        QCOMPARE(manager.products().size(), 1);

        // A second load shows loading again while it runs; the last one to end decides the list.
        manager.loadProducts();
        // Two loads are now open, and each releaseLoad() below answers one of them with the
        // catalog as it is at that moment.
        manager.loadProducts();
        QVERIFY(manager.isLoading());
        store->catalog = {};
        store->releaseLoad();
        QTRY_COMPARE(manager.products().size(), 0);
        // Loading counts as over after the first of the two answers, although the second is still
        // to come.
        QVERIFY(!manager.isLoading());
        store->catalog = {ScriptedStore::product(wrap, 999, u"9.99"_s)};
        store->releaseLoad();
        // The second answer replaces the empty list with the wrap, even though isLoading() was
        // already false.
        QTRY_COMPARE(idsOf(manager.products()), QStringList{wrap});
    }

    void aFailedLoadListsNothingAndShowsNoError()
    {
        auto store = std::make_shared<ScriptedStore>();
        store->productsError = u"offline"_s;
        TipJarManager manager(store);
        QTRY_VERIFY(!manager.isLoading());
        QVERIFY(manager.products().isEmpty());
        // Unlike a failed purchase, a failed load leaves no message; the empty list is the only
        // sign of it.
        QVERIFY(!manager.errorMessage());
    }

    void verifiedPurchaseIsFinishedAndThanked()
    {
        auto store = std::make_shared<ScriptedStore>();
        const StoreProduct product = ScriptedStore::product(wrap, 999, u"9.99"_s);
        store->catalog = {product};
        TipJarManager manager(store);
        QTRY_VERIFY(!manager.isLoading());

        manager.purchase(product);
        // The purchase is marked as running as soon as purchase() returns, before the store has
        // answered.
        QCOMPARE(manager.purchasingID(), std::optional<QString>(wrap));
        // The thanks are set before the purchase is marked as over.
        QSignalSpy purchasing(&manager, &TipJarManager::purchasingIDChanged);
        // The spy and this flag come after purchase(), so they miss the change that marks its
        // start, and a count of 1 means its end. The lambda reads showThankYou() at the moment of
        // the signal, since the final state would not reveal the order.
        bool thankedBeforeEnd = false;
        connect(&manager, &TipJarManager::purchasingIDChanged, this,
                [&] { thankedBeforeEnd = manager.showThankYou(); });
        const StoreTransaction transaction{7, wrap};
        store->answerPurchase(PurchaseResult::verifiedSuccess(transaction));
        QTRY_COMPARE(purchasing.count(), 1);
        QVERIFY(thankedBeforeEnd);
        QVERIFY(!manager.purchasingID());
        // The transaction must be finished exactly once and with the same id and product that the
        // store reported.
        QCOMPARE(store->finished, QList<StoreTransaction>{transaction});
        QVERIFY(manager.showThankYou());
        QCOMPARE(manager.thankYouMessage(), u"Bring on the evening. Thank you! 🌯"_s);
        QVERIFY(!manager.errorMessage());
    }

    void otherOutcomesEndSilently_data()
    {
        QTest::addColumn<PurchaseResult>("result");
        // The store reports a success here, but one it could not verify: the transaction is not
        // finished and nobody is thanked.
        QTest::addRow("unverified") << PurchaseResult::unverifiedSuccess(StoreTransaction{3, coffee});
        QTest::addRow("cancelled") << PurchaseResult::cancelled();
        QTest::addRow("pending") << PurchaseResult::pendingApproval();
    }

    void otherOutcomesEndSilently()
    {
        QFETCH(PurchaseResult, result);
        auto store = std::make_shared<ScriptedStore>();
        TipJarManager manager(store);
        // The purchase starts without waiting for the products, and this one is not in the store's
        // catalog, so purchase() does not depend on the loaded list.
        manager.purchase(ScriptedStore::product(coffee, 399, u"3.99"_s));
        store->answerPurchase(result);
        QTRY_VERIFY(!manager.purchasingID());
        QVERIFY(store->finished.isEmpty());
        QVERIFY(!manager.showThankYou());
        QVERIFY(manager.thankYouMessage().isEmpty());
        QVERIFY(!manager.errorMessage());
    }

    void aFailureStaysThroughALaterSuccess()
    {
        auto store = std::make_shared<ScriptedStore>();
        TipJarManager manager(store);
        const StoreProduct product = ScriptedStore::product(coffee, 399, u"3.99"_s);

        manager.purchase(product);
        store->failPurchase(u"The payment was declined."_s);
        QTRY_VERIFY(!manager.purchasingID());
        // The store's own text becomes the message, without any addition.
        QCOMPARE(manager.errorMessage(), std::optional<QString>(u"The payment was declined."_s));

        manager.purchase(product);
        store->answerPurchase(PurchaseResult::verifiedSuccess(StoreTransaction{1, coffee}));
        QTRY_VERIFY(manager.showThankYou());
        QCOMPARE(manager.thankYouMessage(), u"Thanks for the coffee! ☕"_s);
        // Neither starting a new purchase nor its success clears the old message; only the next
        // failure replaces it, as the last step shows.
        QCOMPARE(manager.errorMessage(), std::optional<QString>(u"The payment was declined."_s));

        manager.purchase(product);
        store->failPurchase(u"Second failure"_s);
        // purchasingID() would not tell whether the new text has arrived, so the test waits for
        // the message itself.
        QTRY_COMPARE(manager.errorMessage(), std::optional<QString>(u"Second failure"_s));
    }

    void textsPerProduct_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("thanks");
        QTest::addColumn<QString>("symbol");
        QTest::addRow("coffee") << coffee << u"Coffee"_s << u"A small thank-you"_s << u"Thanks for the coffee! ☕"_s
                                << u"☕"_s;
        QTest::addRow("pizza") << pizza << u"Pizza"_s << u"You're treating us to dinner!"_s
                               << u"You're treating us to dinner! That means the world. Thank you! 🍕"_s << u"🍕"_s;
        // An id that is not one of the three tips gets no title or subtitle, but still a general
        // thanks and a symbol.
        QTest::addRow("unknown") << u"com.local.pagora.tip_0_99"_s << QString() << QString()
                                 << u"Thank you for your support!"_s << u"💛"_s;
        // This is the coffee's id in capitals. It is treated as unknown, so ids are compared with
        // regard to case.
        QTest::addRow("compared exactly") << u"COM.LOCAL.PAGORA.TIP_3_99"_s << QString() << QString()
                                          << u"Thank you for your support!"_s << u"💛"_s;
    }

    void textsPerProduct()
    {
        QFETCH(QString, id);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, thanks);
        QFETCH(QString, symbol);
        QCOMPARE(TipJarManager::title(id), title);
        QCOMPARE(TipJarManager::subtitle(id), subtitle);
        QCOMPARE(TipJarManager::thankYouText(id), thanks);
        QCOMPARE(TipJarManager::symbol(id), symbol);
    }

    void unknownProductIsThankedGenerically()
    {
        auto store = std::make_shared<ScriptedStore>();
        TipJarManager manager(store);
        manager.purchase(ScriptedStore::product(u"com.example.other"_s, 100, u"1.00"_s));
        // Product and transaction carry the same foreign id, so the general text is expected
        // whichever of the two the manager goes by.
        store->answerPurchase(PurchaseResult::verifiedSuccess(StoreTransaction{9, u"com.example.other"_s}));
        QTRY_VERIFY(manager.showThankYou());
        QCOMPARE(manager.thankYouMessage(), u"Thank you for your support!"_s);
    }

    void thePlatformStoreKnowsNoTips()
    {
        TipJarManager manager(Store::platformStore());
        // The store is the platform's own here and not a scripted one, so its answer cannot be
        // controlled; the test only requires that loading ends and that no tips are listed.
        QTRY_VERIFY(!manager.isLoading());
        QVERIFY(manager.products().isEmpty());
    }
};

// No window is needed, but the QTRY macros and the answers they wait for need an event loop, which
// the core application object provides.
QTEST_GUILESS_MAIN(TipJarManagerTest)
#include "tst_TipJarManager.moc"
