/*
 * Tests how documents are handed to an external opener for printing, and which arguments are built
 * for sharing them. The printing test swaps the real opener for a lambda that records URLs, so it
 * can compare what was opened with what was passed in. Opener and stored settings outlive a single
 * test, so both have to be put back.
 */
#include "Engine/DesktopActions.h"
#include "TestSupport.h"

#include <QSettings>
#include <QTest>

class tst_DesktopActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    // Runs after each test function, even a failed one. The recording lambda holds a reference to
    // a local list, so it must not stay installed once that test has returned.
    void cleanup() { DesktopActions::setOpener({}); }

    void printOrientation_data();
    void printOrientation();
    void printOpensEveryFileInOrder();
    void shareAttachesEveryFile();
};

void tst_DesktopActions::printOrientation_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<PageOrientation>("expected");
    QTest::addRow("landscape") << "landscape" << PageOrientation::landscape;
    // Matching is case-sensitive: "Landscape" falls back to portrait.
    QTest::addRow("capital L") << "Landscape" << PageOrientation::portrait;
    QTest::addRow("portrait") << "portrait" << PageOrientation::portrait;
    QTest::addRow("nothing stored") << QString() << PageOrientation::portrait;
}

void tst_DesktopActions::printOrientation()
{
    QFETCH(QString, stored);
    QFETCH(PageOrientation, expected);
    QCOMPARE(DesktopActions::printOrientation(stored), expected);
}

void tst_DesktopActions::printOpensEveryFileInOrder()
{
    QList<QUrl> opened;
    DesktopActions::setOpener([&opened](const QUrl &url) { opened.append(url); });
    // b comes before a, so sorting the files by name would fail the comparison.
    const QList<QUrl> files = {QUrl::fromLocalFile(QStringLiteral("/tmp/b.docx")),
                               QUrl::fromLocalFile(QStringLiteral("/tmp/a.odt"))};

    // The temporary QSettings is destroyed at the end of this statement, which writes the value
    // out before printing starts.
    QSettings(QStringLiteral("Pagora"), QStringLiteral("Pagora")).setValue(QStringLiteral("pageOrientation"),
                                                                           QStringLiteral("landscape"));
    DesktopActions::printDocuments(files);
    QCOMPARE(opened, files);
    QCOMPARE(DesktopActions::sharedPrintOrientation(), PageOrientation::landscape);

    TestSupport::clearSettings();
    // Printing again with the setting cleared shows that landscape from the first call does not
    // linger.
    DesktopActions::printDocuments(files);
    QCOMPARE(DesktopActions::sharedPrintOrientation(), PageOrientation::portrait);
}

void tst_DesktopActions::shareAttachesEveryFile()
{
    const QList<QUrl> files = {QUrl::fromLocalFile(QStringLiteral("/tmp/with space.docx")),
                               QUrl::fromLocalFile(QStringLiteral("/tmp/--subject.rtf"))};
    // Every path follows its own option, so no file name is read as an option.
    QCOMPARE(DesktopActions::shareArguments(files),
             (QStringList{QStringLiteral("--attach"), QStringLiteral("/tmp/with space.docx"), QStringLiteral("--attach"),
                          QStringLiteral("/tmp/--subject.rtf")}));
}

QTEST_MAIN(tst_DesktopActions)
#include "tst_DesktopActions.moc"
