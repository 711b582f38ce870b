// Photographs the settings sheet on every category, in both looks:
//   xvfb-run -a pagora_settings_screenshots <folder>

#include "Engine/TipJarManager.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "Views/AppThemeManager.h"
#include "Views/HalvestraTheme.h"
#include "Views/SettingsPanel.h"
#include "Views/TipJarTab.h"

#include <QApplication>
#include <QPromise>
#include <QDir>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(30);
    }
}

// Wraps a value in a future that has already finished, so the caller never waits. The order
// matters: a result is accepted only between start() and finish(), and a promise destroyed
// unfinished would cancel its future. The returned future keeps the shared state alive after the
// promise is gone.
template <typename T>
QFuture<T> answered(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

// The tip jar as it looks where a store sells the tips.
class SampleStore final : public Store
{
public:
    // Matches products to prices by position, not by what the id says. Two ids give the first two
    // prices, an empty list gives no products, and ids after the third are dropped.
    QFuture<QList<StoreProduct>> products(const QStringList &ids) override
    {
        const QStringList prices = {QStringLiteral("3,99 €"), QStringLiteral("9,99 €"), QStringLiteral("19,99 €")};
        // The same amounts as the price texts above, in cents: 399 belongs to 3,99 €. Both lists
        // must be changed together, along with the limit of 3 in the loop.
        const qint64 cents[] = {399, 999, 1999};
        QList<StoreProduct> products;
        for (int i = 0; i < ids.size() && i < 3; ++i) {
            products.append({ids.at(i), StorePrice::fromCents(cents[i]), prices.at(i)});
        }
        return answered(products);
    }
    // Answers at once as cancelled, whatever product is passed, so no purchase ever succeeds in
    // this store.
    QFuture<PurchaseResult> purchase(const StoreProduct &) override { return answered(PurchaseResult::cancelled()); }
    QFuture<void> finish(const StoreTransaction &) override
    {
        // Built by hand because answered() needs a value to add, which a void future doesn't have.
        QPromise<void> promise;
        promise.start();
        promise.finish();
        return promise.future();
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: pagora_settings_screenshots <folder>\n";
        return 2;
    }
    // Never the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setOrganizationName(QStringLiteral("Pagora"));
    QApplication::setApplicationName(QStringLiteral("Pagora"));
    AppSettings::shared().setAppLanguageRaw(QStringLiteral("en"));
    // Show the output category with its optional parts: the format hint and the manual pickers.
    AppSettings::shared().setOutputFormatRaw(QStringLiteral("rtf"));
    AppSettings::shared().setFormatDetectionModeRaw(QStringLiteral("manual"));
    LocalizationManager::shared();
    HV::registerFonts();
    // The loop below changes the look only through the settings, so this has to be installed
    // before the first setTheme().
    AppSettings::shared().setThemeApplier([](AppTheme theme) { AppThemeManager::apply(theme); });

    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool written = true;
    for (const AppTheme theme : {AppTheme::light, AppTheme::dark}) {
        AppSettings::shared().setTheme(theme);
        const QString look = Enums::rawValue(theme);
        for (const SettingsCategory category : Enums::allCases<SettingsCategory>()) {
            // Stored before the panel is built, and each category gets a fresh panel that is
            // destroyed at the end of its round. The panel's callback does nothing here.
            AppSettings::shared().setSettingsPanelCategory(Enums::rawValue(category));
            SettingsPanel panel([] {});
            panel.show();
            settle();
            written &= panel.grab().save(
                folder.filePath(QStringLiteral("settings-%1-%2.png").arg(Enums::rawValue(category), look)));
        }
        // Declared before the tab that is handed it, so the tab is destroyed first.
        TipJarManager sampleJar(std::make_shared<SampleStore>());
        TipJarTab tips(sampleJar);
        // The tab stands alone here, without the sheet around it, so it is given the sheet's
        // content width explicitly.
        tips.setFixedWidth(SettingsPanel::contentWidth);
        tips.show();
        settle();
        written &= tips.grab().save(folder.filePath(QStringLiteral("settings-support-products-%1.png").arg(look)));
    }
    return written ? 0 : 1;
}
