/*
 * Checks the tip jar tab from the outside, by reading and clicking its widgets. Nearly every test
 * fills a ScriptedStore, builds a TipJarManager on it and a TipJarTab on the manager, then shows
 * the tab. Clicks travel from a row to the store, and the test plays the store's answer back, so
 * it decides when a load or purchase ends. Results that arrive through the event loop are awaited
 * with the QTRY macros, while plain comparisons mark what must already hold at that moment.
 */
#include "Engine/TipJarManager.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "Views/ActivityIndicator.h"
#include "Views/TipButton.h"
#include "Views/TipJarTab.h"

#include "ScriptedStore.h"
#include "TestSupport.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The rows carry these product ids as their object names, so a list from rowIDs can be compared
// with them directly.
const QString coffee = u"com.local.pagora.tip_3_99"_s;
const QString wrap = u"com.local.pagora.tip_9_99"_s;
const QString pizza = u"com.local.pagora.tip_19_99"_s;

// The tip rows in the order they are laid out.
QList<TipButton *> rows(TipJarTab &tab)
{
    // findChildren follows the object tree, which need not be the order on screen, so the rows are
    // sorted by position.
    QList<TipButton *> buttons = tab.findChildren<TipButton *>();
    // y() counts from the parent widget and means something only after layout, so call this on a
    // tab that has been through showTab.
    std::sort(buttons.begin(), buttons.end(), [](TipButton *a, TipButton *b) { return a->y() < b->y(); });
    return buttons;
}

QStringList rowIDs(TipJarTab &tab)
{
    QStringList ids;
    for (TipButton *button : rows(tab)) {
        ids.append(button->objectName());
    }
    return ids;
}

// Searches all levels below the parent. The name must belong to an existing QLabel, as the pointer
// is used directly.
QString labelText(QWidget *parent, const QString &name)
{
    return parent->findChild<QLabel *>(name)->text();
}

} // namespace

class TipJarTest : public QObject
{
    Q_OBJECT

private:
    // Shows the tab and lets its layout settle, so rows have their places.
    static void showTab(TipJarTab &tab)
    {
        tab.resize(452, 600);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        // Exposure alone does not promise that posted layout requests have been handled, so they
        // are run here before a test reads positions.
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        // The tests compare English texts, so the language is fixed before the first tab is built.
        AppSettings::shared().setAppLanguageRaw(u"en"_s);
        QCOMPARE(LocalizationManager::shared().currentLanguage(), AppLanguage::en);
    }

    void listsTheTipsFromTheCheapest()
    {
        auto store = std::make_shared<ScriptedStore>();
        // The catalog is deliberately out of order: 1999, 399, 999. Rows sorted by amount must
        // come out as 399, 999, 1999, which is coffee, wrap, pizza.
        store->catalog = {ScriptedStore::product(pizza, 1999, u"19,99 €"_s),
                          ScriptedStore::product(coffee, 399, u"3,99 €"_s),
                          ScriptedStore::product(wrap, 999, u"9,99 €"_s)};
        TipJarManager manager(store);
        TipJarTab tab(manager);
        showTab(tab);
        // The products reach the tab asynchronously, so the comparison is repeated until it holds
        // or times out.
        QTRY_COMPARE(rowIDs(tab), QStringList({coffee, wrap, pizza}));
        TipButton *first = rows(tab).first();
        QCOMPARE(labelText(first, u"tipTitleLabel"_s), u"Coffee"_s);
        QCOMPARE(labelText(first, u"tipSubtitleLabel"_s), u"A small thank-you"_s);
        QCOMPARE(labelText(first, u"tipSymbolLabel"_s), u"☕"_s);
        // The price is the store's text, shown unchanged.
        QCOMPARE(labelText(first, u"tipPriceLabel"_s), u"3,99 €"_s);
        QVERIFY(!tab.findChild<QWidget *>(u"tipJarUnavailable"_s)->isVisible());
    }

    void showsTheIndicatorWhileLoading()
    {
        auto store = std::make_shared<ScriptedStore>();
        // Held requests stay open until releaseLoad, which gives the test a stable loading state
        // to look at.
        store->holdRequests = true;
        store->catalog = {ScriptedStore::product(coffee, 399, u"3.99"_s)};
        TipJarManager manager(store);
        TipJarTab tab(manager);
        showTab(tab);
        auto *indicator = tab.findChild<ActivityIndicator *>(u"tipJarLoadingIndicator"_s);
        auto *list = tab.findChild<QWidget *>(u"tipJarProductList"_s);
        // The store object's own load and the tab's.
        QCOMPARE(store->heldLoads(), 2);
        QVERIFY(indicator->isVisible());
        QVERIFY(!list->isVisible());
        // One release for each of the two held loads, so that none is left over when the tab is
        // shown again.
        store->releaseLoad();
        store->releaseLoad();
        QTRY_VERIFY(list->isVisible());
        QVERIFY(!indicator->isVisible());

        // Showing the category again loads again, with the indicator in place of the list.
        tab.hide();
        tab.show();
        // Two loads were held and two released, so a count of 1 can only be the load started by
        // showing the tab again. It is checked without waiting, so that load must start within
        // show().
        QCOMPARE(store->heldLoads(), 1);
        QVERIFY(indicator->isVisible());
        QVERIFY(!list->isVisible());
        store->releaseLoad();
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(rowIDs(tab), QStringList{coffee});
    }

    void withoutProductsSaysSo()
    {
        // This test takes the platform's own store instead of a scripted one and expects it to
        // deliver no products here. The tab must then show its notice, and not treat the empty
        // result as an error.
        TipJarManager manager(Store::platformStore());
        TipJarTab tab(manager);
        showTab(tab);
        QTRY_VERIFY(tab.findChild<QWidget *>(u"tipJarUnavailable"_s)->isVisible());
        QCOMPARE(labelText(&tab, u"productsUnavailableLabel"_s), u"Not yet available on App Store"_s);
        QVERIFY(rows(tab).isEmpty());
        QVERIFY(!tab.findChild<QLabel *>(u"tipJarErrorLabel"_s)->isVisible());
    }

    void aVerifiedPurchaseIsThanked()
    {
        auto store = std::make_shared<ScriptedStore>();
        store->catalog = {ScriptedStore::product(coffee, 399, u"3.99"_s), ScriptedStore::product(wrap, 999, u"9.99"_s)};
        TipJarManager manager(store);
        TipJarTab tab(manager);
        showTab(tab);
        QTRY_COMPARE(rows(tab).size(), 2);
        // Sorted by amount, 399 comes before 999, so row 0 is coffee and row 1 is wrap. Both
        // pointers are used again after the purchase, so the rows must outlive it.
        TipButton *coffeeRow = rows(tab).at(0);
        TipButton *wrapRow = rows(tab).at(1);

        QTest::mouseClick(wrapRow, Qt::LeftButton);
        // The click must reach the store at once, as nothing is awaited here. The purchase then
        // stays open until answerPurchase.
        QCOMPARE(store->bought.size(), 1);
        QCOMPARE(store->bought.first().id, wrap);
        // Every row is disabled; the bought one turns its price into an indicator.
        QVERIFY(!coffeeRow->isEnabled());
        QVERIFY(!wrapRow->isEnabled());
        QVERIFY(wrapRow->findChild<ActivityIndicator *>()->isVisible());
        QVERIFY(!wrapRow->findChild<QLabel *>(u"tipPriceLabel"_s)->isVisible());
        QVERIFY(coffeeRow->findChild<QLabel *>(u"tipPriceLabel"_s)->isVisible());

        store->answerPurchase(PurchaseResult::verifiedSuccess(StoreTransaction{11, wrap}));
        QTRY_VERIFY(tab.thankYouAlert());
        QMessageBox *alert = tab.thankYouAlert();
        QCOMPARE(alert->text(), u"Thank you! 🎉"_s);
        QCOMPARE(alert->informativeText(), u"Bring on the evening. Thank you! 🌯"_s);
        // A verified transaction has to be finished with the store exactly once.
        QCOMPARE(store->finished.size(), 1);
        QVERIFY(wrapRow->isEnabled());
        QVERIFY(wrapRow->findChild<QLabel *>(u"tipPriceLabel"_s)->isVisible());

        QCOMPARE(alert->buttons().size(), 1);
        auto *ok = qobject_cast<QPushButton *>(alert->buttons().first());
        QCOMPARE(ok->text(), u"OK"_s);
        ok->click();
        // Closing the alert has to travel back to the manager: its flag is cleared, and the tab no
        // longer reports an alert.
        QTRY_VERIFY(!manager.showThankYou());
        QVERIFY(!tab.thankYouAlert());
    }

    void aFailureStaysRedThroughALaterSuccess()
    {
        auto store = std::make_shared<ScriptedStore>();
        store->catalog = {ScriptedStore::product(coffee, 399, u"3.99"_s)};
        TipJarManager manager(store);
        TipJarTab tab(manager);
        showTab(tab);
        QTRY_COMPARE(rows(tab).size(), 1);
        auto *error = tab.findChild<QLabel *>(u"tipJarErrorLabel"_s);
        QVERIFY(!error->isVisible());

        QTest::mouseClick(rows(tab).first(), Qt::LeftButton);
        store->failPurchase(u"Payment declined"_s);
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), u"Payment declined"_s);
        QCOMPARE(error->palette().color(QPalette::WindowText).red(), 255);
        // A failed purchase must release the row again, otherwise the second attempt below could
        // not be clicked.
        QVERIFY(rows(tab).first()->isEnabled());

        QTest::mouseClick(rows(tab).first(), Qt::LeftButton);
        store->answerPurchase(PurchaseResult::verifiedSuccess(StoreTransaction{2, coffee}));
        QTRY_VERIFY(tab.thankYouAlert());
        // The later success brings up the alert but leaves the earlier error text in place, and
        // both are visible together.
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), u"Payment declined"_s);
        tab.thankYouAlert()->buttons().first()->click();
    }

    void anUnknownProductHasNoTexts()
    {
        // An id outside the known tips still gets a row and can be bought. Its title and subtitle
        // are empty, while the symbol and the thank-you text fall back to general ones.
        const QString other = u"com.example.tip_1"_s;
        auto store = std::make_shared<ScriptedStore>();
        store->catalog = {ScriptedStore::product(other, 100, u"1.00"_s)};
        TipJarManager manager(store);
        TipJarTab tab(manager);
        showTab(tab);
        QTRY_COMPARE(rows(tab).size(), 1);
        TipButton *row = rows(tab).first();
        QCOMPARE(labelText(row, u"tipTitleLabel"_s), QString());
        QCOMPARE(labelText(row, u"tipSubtitleLabel"_s), QString());
        QCOMPARE(labelText(row, u"tipSymbolLabel"_s), u"💛"_s);
        QTest::mouseClick(row, Qt::LeftButton);
        store->answerPurchase(PurchaseResult::verifiedSuccess(StoreTransaction{5, other}));
        QTRY_VERIFY(tab.thankYouAlert());
        QCOMPARE(tab.thankYouAlert()->informativeText(), u"Thank you for your support!"_s);
        tab.thankYouAlert()->buttons().first()->click();
    }
};

// The moc include below is needed because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TipJarTest)
#include "tst_TipJar.moc"
