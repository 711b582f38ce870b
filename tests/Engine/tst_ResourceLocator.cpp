/*
 * Checks where ResourceLocator looks for shipped resources and downloaded language files. The
 * resources folder can be overridden for the whole process, and that shared setting is what
 * cleanup() resets between tests. Some tests use the real build tree, others point the locator to
 * temporary folders, and the language tests also write to the download folder in the user's data
 * location.
 */
#include "Engine/ResourceLocator.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestResourceLocator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    // Qt Test calls this after each test function and data row, also after a failed one, so an
    // override left by an aborted test does not reach the next.
    void cleanup() { ResourceLocator::overrideResourcesURL(std::nullopt); }

    void findsTheResourcesBesideTheExecutable()
    {
        // Test programs live in the build tree's bin folder, beside share/pagora.
        QCOMPARE(QFileInfo(ResourceLocator::resourcesURL().toLocalFile()).canonicalFilePath(),
                 QFileInfo(TestSupport::buildResourcesPath()).canonicalFilePath());
        QVERIFY(QFileInfo(ResourceLocator::resourcePath(ResourceLocator::pythonInterpreterPath)).isExecutable());
        QVERIFY(QFileInfo(ResourceLocator::resourcePath(ResourceLocator::tesseractPath)).isExecutable());
        for (const auto *script : {"docx_builder.py", "rtf_builder.py", "odt_builder.py"}) {
            const QString path = QDir(ResourceLocator::resourcePath(ResourceLocator::scriptsPath)).filePath(QLatin1String(script));
            QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
        }
    }

    void overrideAnswersTheGivenFolder()
    {
        QTemporaryDir folder;
        ResourceLocator::overrideResourcesURL(QUrl::fromLocalFile(folder.path()));
        QCOMPARE(ResourceLocator::resourcesURL(), QUrl::fromLocalFile(folder.path()));
        QCOMPARE(ResourceLocator::resourcePath(u"Scripts"), folder.filePath(QStringLiteral("Scripts")));
        ResourceLocator::overrideResourcesURL(std::nullopt);
        // Passing std::nullopt must bring back the normal lookup, although the temporary folder
        // still exists at this point.
        QVERIFY(ResourceLocator::resourcesURL() != QUrl::fromLocalFile(folder.path()));
    }

    void downloadDirectoryIsCreatedInTheUserDataFolder()
    {
        const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/Pagora/tessdata");
        // Starting without the folder makes the isDir() check below prove that the call itself
        // created it.
        QDir(expected).removeRecursively();
        const QUrl folder = ResourceLocator::languageDownloadDirectory();
        QCOMPARE(folder.toLocalFile(), expected);
        QVERIFY(QFileInfo(expected).isDir());
        // A second access finds the folder in place and is no failure either.
        QCOMPARE(ResourceLocator::languageDownloadDirectory(), folder);
    }

    void hasLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("expected");
        QTest::addRow("shipped") << QStringLiteral("deu") << true;
        QTest::addRow("downloaded only") << QStringLiteral("xdl") << true;
        QTest::addRow("nowhere") << QStringLiteral("xno") << false;
        QTest::addRow("empty code") << QString() << false;
    }

    void hasLanguage()
    {
        QFETCH(QString, code);
        QFETCH(bool, expected);
        // The file stays empty: hasLanguage() is expected to accept "xdl" by the file's name
        // alone. Asking for the download directory first also creates it, without which open()
        // would fail.
        QFile downloaded(QDir(ResourceLocator::languageDownloadDirectory().toLocalFile()).filePath(QStringLiteral("xdl.traineddata")));
        QVERIFY(downloaded.open(QIODevice::WriteOnly));
        downloaded.close();
        QCOMPARE(ResourceLocator::hasLanguage(code), expected);
    }

    void hasLanguageWithoutResourcesIsFalse()
    {
        QTemporaryDir empty;
        // This path lies inside the temporary folder but is not created. "deu" is found with the
        // normal resources, so false here shows that the override is used and that a missing
        // folder counts as a plain no.
        ResourceLocator::overrideResourcesURL(QUrl::fromLocalFile(empty.filePath(QStringLiteral("missing"))));
        QVERIFY(!ResourceLocator::hasLanguage(QStringLiteral("deu")));
    }
};

QTEST_GUILESS_MAIN(TestResourceLocator)
#include "tst_ResourceLocator.moc"
