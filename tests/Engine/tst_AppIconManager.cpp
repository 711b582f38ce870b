/*
 * Checks how applying an icon choice changes the application's window icon. Each test hands
 * AppIconManager::apply a folder of image files and compares the icon's cache key before and
 * after, since the key tells one icon from another. The failing cases need an icon applied first,
 * so that there is one to keep.
 */
#include "Engine/AppIconManager.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QTemporaryDir>
#include <QTest>

class tst_AppIconManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    void setsTheChosenIcon();
    void missingIconLeavesTheCurrentOne();
};

void tst_AppIconManager::setsTheChosenIcon()
{
    QVERIFY(AppIconManager::apply(AppIconChoice::dark, TestSupport::buildResourcesPath()));
    const qint64 dark = QGuiApplication::windowIcon().cacheKey();
    QVERIFY(!QGuiApplication::windowIcon().isNull());
    QVERIFY(AppIconManager::apply(AppIconChoice::light, TestSupport::buildResourcesPath()));
    QVERIFY(QGuiApplication::windowIcon().cacheKey() != dark);
}

void tst_AppIconManager::missingIconLeavesTheCurrentOne()
{
    QTemporaryDir resources;
    QVERIFY(QFile::copy(QDir(TestSupport::buildResourcesPath()).filePath(QStringLiteral("AppIcon-Light.png")),
                        resources.filePath(QStringLiteral("AppIcon-Light.png"))));
    // This only names the path. Until it is opened below, the dark image does not exist, so the
    // first attempt meets a missing file and the second an unreadable one.
    QFile broken(resources.filePath(QStringLiteral("AppIcon-Dark.png")));

    QVERIFY(AppIconManager::apply(AppIconChoice::light, resources.path()));
    const qint64 current = QGuiApplication::windowIcon().cacheKey();
    QVERIFY(!AppIconManager::apply(AppIconChoice::dark, resources.path()));
    QCOMPARE(QGuiApplication::windowIcon().cacheKey(), current);

    // An unreadable image does the same.
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    broken.close();
    QVERIFY(!AppIconManager::apply(AppIconChoice::dark, resources.path()));
    QCOMPARE(QGuiApplication::windowIcon().cacheKey(), current);
}

QTEST_MAIN(tst_AppIconManager)
#include "tst_AppIconManager.moc"
