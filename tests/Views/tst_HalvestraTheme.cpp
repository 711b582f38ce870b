/*
 * Checks colours, fonts and small widgets against exact values, partly by reading pixels from
 * rendered images. The theme is application-wide state set through AppThemeManager, so cleanup()
 * returns it to light after each test and the pixel checks can compare with light tokens. Fonts
 * are registered once at the start, and the font test relies on that when it looks for the
 * families.
 */
#include "Models/AppSettings.h"
#include "TestSupport.h"
#include "Views/AppThemeManager.h"
#include "Views/HalvestraTheme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs the private slots in declaration order and calls a matching _data slot first to
// supply the rows. cleanup() runs after each row, not just after each test function.
class tst_HalvestraTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void tokenValues_data();
    void tokenValues();
    void tokensFollowTheForcedTheme();
    void registersOnlyLowerCaseTtfFiles();
    void buttonLooks_data();
    void buttonLooks();
    void markKeepsProportionsAndTurns();
    void helpHintOpensFullTextBelow();
    void hintHeaderPutsHintBesideTitle();
};

void tst_HalvestraTheme::initTestCase()
{
    TestSupport::initTestEnvironment();
    // Without an argument this loads the default font folder; registersOnlyLowerCaseTtfFiles()
    // later expects its families in QFontDatabase.
    HV::registerFonts();
}

void tst_HalvestraTheme::cleanup()
{
    AppThemeManager::apply(AppTheme::light);
}

void tst_HalvestraTheme::tokenValues_data()
{
    QTest::addColumn<HV::Token>("token");
    QTest::addColumn<QString>("light");
    QTest::addColumn<QString>("dark");
    QTest::addRow("papier") << HV::Token::papier << "#ffffff" << "#282a39";
    QTest::addRow("papier2") << HV::Token::papier2 << "#f4f4f6" << "#323548";
    QTest::addRow("linie") << HV::Token::linie << "#dadbe2" << "#44475c";
    QTest::addRow("tinte") << HV::Token::tinte << "#282a39" << "#f2f2f5";
    QTest::addRow("grau") << HV::Token::grau << "#5e6072" << "#a9abbb";
    QTest::addRow("signal") << HV::Token::signal << "#ea3423" << "#ef4433";
    QTest::addRow("signalText") << HV::Token::signalText << "#c42a1b" << "#ff8172";
    QTest::addRow("erfolg") << HV::Token::erfolg << "#2e7d4f" << "#6fcf97";
}

void tst_HalvestraTheme::tokenValues()
{
    QFETCH(HV::Token, token);
    QFETCH(QString, light);
    QFETCH(QString, dark);
    QCOMPARE(HV::color(token, false).name(), light);
    QCOMPARE(HV::color(token, true).name(), dark);
    // QColor::name() gives #rrggbb and leaves alpha out, so opacity needs its own check.
    QCOMPARE(HV::color(token, true).alpha(), 255);
}

void tst_HalvestraTheme::tokensFollowTheForcedTheme()
{
    // Light ink and dark paper are the same colour, #282a39 in the table above.
    QCOMPARE(HV::color(HV::Token::tinte, false), HV::color(HV::Token::papier, true));

    QWidget window;
    window.show();
    AppThemeManager::apply(AppTheme::dark);
    QCoreApplication::processEvents(); // windows take the new palette from a posted event
    QVERIFY(HV::isDarkAppearance());
    // The accessor without arguments follows the current appearance, whereas HV::color() is told
    // explicitly which variant to return.
    QCOMPARE(HV::papier(), HV::color(HV::Token::papier, true));
    QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    QCOMPARE(window.palette().color(QPalette::Window), HV::color(HV::Token::papier, true));

    AppThemeManager::apply(AppTheme::light);
    QCoreApplication::processEvents();
    QVERIFY(!HV::isDarkAppearance());
    QCOMPARE(HV::tinte(), HV::color(HV::Token::tinte, false));
    QCOMPARE(window.palette().color(QPalette::Window), HV::color(HV::Token::papier, false));

    // The desktop's look again: the palette is the desktop's, not ours.
    AppThemeManager::apply(AppTheme::system);
    // The light palette was in force just before, so a difference here shows that switching to
    // system has let go of it.
    QVERIFY(!(QApplication::palette() == AppThemeManager::palette(false)));
}

void tst_HalvestraTheme::registersOnlyLowerCaseTtfFiles()
{
    const QString font = QDir(TestSupport::buildResourcesPath()).filePath(QStringLiteral("Fonts/Manrope-Regular.ttf"));
    QVERIFY2(QFile::exists(font), qPrintable(font));
    QTemporaryDir folder;
    // All three are copies of one valid font, so B.TTF and C.otf can only be turned down for their
    // names, not their content.
    for (const char *name : {"A.ttf", "B.TTF", "C.otf"}) {
        QVERIFY(QFile::copy(font, folder.filePath(QString::fromLatin1(name))));
    }
    QCOMPARE(HV::registerFonts(folder.path()), QStringList{folder.filePath(QStringLiteral("A.ttf"))});
    // A folder that does not exist gives an empty list.
    QVERIFY(HV::registerFonts(folder.filePath(QStringLiteral("missing"))).isEmpty());

    // The shipped folder holds both families and the symbols.
    const QStringList families = QFontDatabase::families();
    for (const char *family : {"Manrope", "JetBrains Mono", "Material Icons"}) {
        QVERIFY2(families.contains(QString::fromLatin1(family)), family);
    }
}

void tst_HalvestraTheme::buttonLooks_data()
{
    QTest::addColumn<bool>("prominent");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<HV::Token>("background");
    QTest::addRow("plain") << false << false << HV::Token::papier2;
    QTest::addRow("plain pressed") << false << true << HV::Token::linie;
    QTest::addRow("prominent") << true << false << HV::Token::signal;
    // Pressing a prominent button keeps the signal token and only lowers the opacity, while a
    // plain one also moves from papier2 to linie.
    QTest::addRow("prominent pressed") << true << true << HV::Token::signal;
}

void tst_HalvestraTheme::buttonLooks()
{
    QFETCH(bool, prominent);
    QFETCH(bool, pressed);
    QFETCH(HV::Token, background);

    QWidget parent;
    parent.setAutoFillBackground(true);
    HVButton button(QStringLiteral("Done"), prominent, &parent);
    // A size equal to the hint gives the button its natural height before the pixels are read.
    button.resize(button.sizeHint());
    parent.show();
    // The pressed state has to be set before the grab, since the image is a snapshot.
    button.setDown(pressed);

    const QImage image = button.grab().toImage();
    const QColor under = parent.palette().color(QPalette::Window);
    const QColor expected = HV::color(background, false);
    const double opacity = pressed ? 0.85 : 1.0;
    // A point inside the border, away from the label.
    const QColor actual = image.pixelColor(3, 3);
    // Blends one channel over the parent's colour. For the plain pressed row, red is 218 (#dadbe2)
    // over 255: 218 * 0.85 + 255 * 0.15 = 223.55, rounded to 224. At opacity 1.0 the token comes
    // out unchanged. The tolerance of 2 below absorbs rounding in the painting.
    const auto mix = [opacity](int top, int bottom) { return qRound(top * opacity + bottom * (1 - opacity)); };
    QVERIFY2(std::abs(actual.red() - mix(expected.red(), under.red())) <= 2, qPrintable(actual.name()));
    QVERIFY2(std::abs(actual.green() - mix(expected.green(), under.green())) <= 2, qPrintable(actual.name()));
    QVERIFY2(std::abs(actual.blue() - mix(expected.blue(), under.blue())) <= 2, qPrintable(actual.name()));
    // Column 0 at half height lies on the left border, clear of the corners. The exact token is
    // compared only for the plain button at rest, where no blending is expected.
    if (!prominent && !pressed) {
        QCOMPARE(image.pixelColor(0, image.height() / 2), HV::color(HV::Token::linie, false));
    }
    // The height is the font height plus 14 pixels in total, so a 16 pixel font gives 30.
    QCOMPARE(button.sizeHint().height(), QFontMetrics(button.font()).height() + 14);
}

void tst_HalvestraTheme::markKeepsProportionsAndTurns()
{
    HalvestraMark mark(HV::Token::tinte, HV::Token::signal);
    mark.setMarkWidth(34);
    // The height follows from 10 : 7, as 34 * 0.7 = 23.8 rounds to 24.
    QCOMPARE(mark.size(), QSize(34, 24));

    // Painted into a wider space the mark stays 10 : 7 and centred.
    const QColor upper(Qt::blue);
    const QColor lower(Qt::red);
    const auto paint = [&](bool turned) {
        // At 200 by 70 the height is the limit: 70 high allows 100 wide, which leaves 50 empty
        // pixels on either side. The samples at x 20 and x 180 must therefore stay transparent.
        QImage image(200, 70, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        HalvestraMark::paint(painter, image.rect(), upper, lower, turned);
        return image;
    };
    const QImage upright = paint(false);
    QCOMPARE(upright.pixelColor(70, 15), upper);  // the mark spans x 50 to 150
    QCOMPARE(upright.pixelColor(70, 60), lower);
    QCOMPARE(upright.pixelColor(20, 35).alpha(), 0);
    QCOMPARE(upright.pixelColor(180, 35).alpha(), 0);

    const QImage turned = paint(true);
    // The turn is by 180 degrees about the centre (100, 35), so the upright sample (70, 15) moves
    // to (130, 55) and (70, 60) moves to (130, 10), each keeping its colour.
    QCOMPARE(turned.pixelColor(130, 55), upper);
    QCOMPARE(turned.pixelColor(130, 10), lower);
}

void tst_HalvestraTheme::helpHintOpensFullTextBelow()
{
    const QString text = QStringLiteral("First paragraph with enough words to wrap onto more than one line in the popup.\n\n"
                                        "Second paragraph, which must be shown in full as well, without scrolling.");
    QWidget window;
    auto *hint = new HelpHint(text, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(hint->toolTip(), text);
    QVERIFY(!hint->isShown());

    QTest::mouseClick(hint, Qt::LeftButton);
    QVERIFY(hint->isShown());
    QFrame *popup = hint->popup();
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    auto *label = popup->findChild<QLabel *>(QStringLiteral("helpHintTextLabel"));
    QCOMPARE(label->text(), text);
    QCOMPARE(label->width(), 280);
    // The label must be at least as tall as its wrapped text needs at width 280, otherwise the
    // second paragraph would be cut off.
    QVERIFY(label->height() >= label->heightForWidth(280));
    // The text width plus a 12 pixel margin on both sides, 304 in total.
    QCOMPARE(popup->width(), 280 + 2 * 12);
    // Below the button (window frames may shift it by a pixel or two).
    QVERIFY(std::abs(popup->geometry().top() - hint->mapToGlobal(QPoint(0, hint->height())).y()) <= 3);

    popup->close();
    // Polls instead of checking once, because the shown state may clear only after events have
    // been processed. The next click then has to open the popup again, not toggle a stale state.
    QTRY_VERIFY(!hint->isShown());
    QTest::mouseClick(hint, Qt::LeftButton);
    QVERIFY(hint->isShown());
}

void tst_HalvestraTheme::hintHeaderPutsHintBesideTitle()
{
    HintHeader header(QStringLiteral("Output folder"), QStringLiteral("Where documents go."));
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));
    // QRect::right() is x + width - 1, hence the extra 1. A title at x 0 with width 100 has
    // right() 99, so a hint at x 106 gives 106 - 99 - 1 = 6, the true gap.
    QCOMPARE(header.hint()->x() - header.titleLabel()->geometry().right() - 1, 6);
    QCOMPARE(header.hint()->text(), QStringLiteral("Where documents go."));
}

QTEST_MAIN(tst_HalvestraTheme)
#include "tst_HalvestraTheme.moc"
