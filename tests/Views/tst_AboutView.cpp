/*
 * Drives the application's one shared About window and checks how it opens, closes, centres, what
 * it shows and which links it opens. The tests reach the window through the AboutWindowController
 * singleton, so it outlives the single test, and cleanup() merely hides it. The language is set to
 * English first, because the checks compare English texts. For the link test, clicks go to a
 * recording opener instead of the desktop.
 */
#include "Engine/DesktopActions.h"
#include "Models/AppSettings.h"
#include "TestSupport.h"
#include "Views/AboutView.h"
#include "Views/AppVersion.h"
#include "Views/ContentView.h"
#include "Views/HalvestraTheme.h"
#include "Views/HelpMenuButton.h"
#include "Views/MenuCommands.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

class tst_AboutView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void oneWindowHoweverOftenItIsOpened();
    void reopeningCentresTheWindowAgain();
    void returnClosesTheWindow();
    void licenseAlertClosesAlone();
    void showsVersionAndComponentsInOrder();
    void linksOpenTheMakersAddresses();

private:
    // Asks the controller at each use, so no test carries a window pointer of its own over from an
    // earlier slot.
    QDialog *aboutWindow() const { return AboutWindowController::shared().window(); }
};

void tst_AboutView::initTestCase()
{
    TestSupport::initTestEnvironment();
    AppSettings::shared().setAppLanguageRaw(QStringLiteral("en"));
    HV::registerFonts();
}

void tst_AboutView::cleanup()
{
    // Runs after a failed test too. With the window hidden, a visibility check in the next test
    // proves that this test opened it.
    aboutWindow()->hide();
}

void tst_AboutView::oneWindowHoweverOftenItIsOpened()
{
    ContentView window;
    MenuCommands::install(window);
    window.show();
    const auto countAboutWindows = [] {
        // Hidden top-level widgets are in the list as well, so a second window that was built but
        // not shown would still raise the count.
        int count = 0;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *candidate : windows) {
            count += candidate->objectName() == u"aboutWindow";
        }
        return count;
    };

    // The application menu, the Help menu and the toolbar's help menu all open the same window.
    for (const char *name : {"aboutAppAction", "helpAppAction", "aboutAction", "aboutAppAction"}) {
        // The first name comes back as the fourth, so the last pass triggers a command while the
        // window is already open.
        auto *command = window.findChild<QAction *>(QString::fromLatin1(name));
        QVERIFY2(command, name);
        command->trigger();
        QVERIFY(aboutWindow()->isVisible());
        QCOMPARE(countAboutWindows(), 1);
    }
    QCOMPARE(aboutWindow()->windowTitle(), QStringLiteral("About Pagora"));
    QCOMPARE(AboutWindowController::shared().view()->size(), QSize(460, 540));
    // Without this attribute Qt leaves the window out when it decides whether the last window has
    // closed and the application may quit.
    QVERIFY(!aboutWindow()->testAttribute(Qt::WA_QuitOnClose));
}

void tst_AboutView::reopeningCentresTheWindowAgain()
{
    AboutWindowController::shared().showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(aboutWindow()));
    const QPoint centre = aboutWindow()->screen()->availableGeometry().center();
    // manhattanLength() is |dx| + |dy|, so a centre one pixel off in both directions gives 2 and
    // still passes. Whole-pixel centres need that slack.
    QVERIFY((aboutWindow()->frameGeometry().center() - centre).manhattanLength() <= 2);

    // Position and title are both spoiled before reopening. The checks below can then pass only if
    // showWindow() sets them again, not because they were left over.
    aboutWindow()->move(5, 5);
    aboutWindow()->close();
    QVERIFY(!aboutWindow()->isVisible());
    aboutWindow()->setWindowTitle(QStringLiteral("something else"));
    AboutWindowController::shared().showWindow();
    QVERIFY(aboutWindow()->isVisible());
    QCOMPARE(aboutWindow()->windowTitle(), QStringLiteral("About Pagora"));
    QVERIFY((aboutWindow()->frameGeometry().center() - centre).manhattanLength() <= 2);
}

void tst_AboutView::returnClosesTheWindow()
{
    AboutWindowController::shared().showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(aboutWindow()));
    auto *close = aboutWindow()->findChild<QPushButton *>(QStringLiteral("aboutCloseButton"));
    QVERIFY(close->isDefault());
    QCOMPARE(close->text(), QStringLiteral("Close"));
    // The key goes to the dialog, not to the button. QDialog answers Return by clicking its
    // default button, which is why isDefault() is checked first.
    QTest::keyClick(aboutWindow(), Qt::Key_Return);
    QVERIFY(!aboutWindow()->isVisible());
}

void tst_AboutView::licenseAlertClosesAlone()
{
    AboutWindowController::shared().showWindow();
    AboutView *view = AboutWindowController::shared().view();
    QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("aboutLicenseButton")), Qt::LeftButton);
    QVERIFY(view->isLicensePlaceholderShown());
    // The click has returned while the alert is still open, so the alert must not block in a
    // nested exec().
    auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    QVERIFY(alert);
    QCOMPARE(alert->windowTitle(), QStringLiteral("License"));
    QCOMPARE(alert->text(), QStringLiteral("The license text will be added in an upcoming version."));
    QCOMPARE(alert->buttons().size(), 1);
    QCOMPARE(alert->buttons().first()->text(), QStringLiteral("Close"));

    QTest::mouseClick(alert->buttons().first(), Qt::LeftButton);
    QTRY_VERIFY(!view->isLicensePlaceholderShown());
    QVERIFY(aboutWindow()->isVisible());
}

void tst_AboutView::showsVersionAndComponentsInOrder()
{
    AboutView *view = AboutWindowController::shared().view();
    QCOMPARE(view->findChild<QLabel *>(QStringLiteral("aboutVersionLabel"))->text(),
             QStringLiteral("Version ") + AppVersion::shortVersionString());
    QCOMPARE(view->findChild<QToolButton *>(QStringLiteral("aboutEmailButton"))->text(),
             QStringLiteral("hello@pagora.example"));

    const QStringList expected = {QStringLiteral("python-docx"), QStringLiteral("odfpy"),
                                  QStringLiteral("lxml"),        QStringLiteral("defusedxml"),
                                  QStringLiteral("typing_extensions"), QStringLiteral("Tesseract OCR"),
                                  QStringLiteral("Apple Vision"), QStringLiteral("CPython")};
    const QList<QWidget *> rows = view->findChildren<QWidget *>(QStringLiteral("componentRow"));
    // A wrong size ends the test here, so the loop cannot index past the end of expected.
    QCOMPARE(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString name = rows[i]->property("componentName").toString();
        QCOMPARE(name, expected[i]);
        // Every component but the system framework links to its project page.
        const bool hasLink = rows[i]->findChild<QToolButton *>(QStringLiteral("componentLinkButton")) != nullptr;
        QCOMPARE(hasLink, name != u"Apple Vision");
        // The row index is used for components() too, so rows, expected names and the component
        // list must share one order.
        QCOMPARE(rows[i]->findChild<QLabel *>(QStringLiteral("componentAuthorLabel"))->text(),
                 QStringLiteral("by ") + AboutView::components()[i].author);
    }
}

void tst_AboutView::linksOpenTheMakersAddresses()
{
    QList<QUrl> opened;
    DesktopActions::setOpener([&opened](const QUrl &url) { opened.append(url); });
    AboutView *view = AboutWindowController::shared().view();
    QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("aboutHomepageButton")), Qt::LeftButton);
    QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("aboutEmailButton")), Qt::LeftButton);
    // Comparing whole lists checks that each click opened exactly one address, in click order.
    QCOMPARE(opened, (QList<QUrl>{*HelpLinks::website(), *HelpLinks::email()}));
    QCOMPARE(HelpLinks::email()->scheme(), QStringLiteral("mailto"));
    QCOMPARE(HelpLinks::email()->path(), HelpLinks::emailAddress());
    // Takes the lambda out before opened goes out of scope, since it holds a reference to that
    // list.
    DesktopActions::setOpener({});
}

QTEST_MAIN(tst_AboutView)
#include "tst_AboutView.moc"
