/*
 * Drives the window's file intake through drops, merge mode, pastes and file panels, and checks
 * which files reach a conversion and how. init() replaces the batch runner with fakeBatch(), which
 * records its arguments in m_calls and can wait at m_gate while a test inspects a temporary file;
 * releaseBatches() then ends it with a chosen stage. The last three tests remove the fake and run
 * the window's own pipeline. Answered dialogs resume their coroutines through the event loop, so
 * the helpers call settle() after acting. cleanup() must finish open dialogs and held batches
 * before it destroys the window.
 */
#include "Engine/ConversionPipeline.h"
#include "Models/AppSettings.h"
#include "Platform/PdfDocument.h"
#include "TestSupport.h"
#include "Views/ConfirmationDialog.h"
#include "Views/ContentView.h"
#include "Views/DropZone.h"
#include "Views/FileDialogPanels.h"
#include "Views/FileIntake.h"
#include "Views/HalvestraTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoroSignal>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

// Makes the type known to Qt's meta-type system, through which addColumn() and QFETCH pass their
// values.
Q_DECLARE_METATYPE(BatchMode)

namespace {

// Lets the queued resumptions of awaited dialogs and the deferred deletions run.
void settle()
{
    // One resumption may queue the next, or a deletion, so a single round would not be enough.
    // Deferred deletions are sent explicitly because processEvents() alone does not carry them out
    // here.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void writePDF(const QString &path, int pages)
{
    // The painter is declared after the writer and so destroyed before it, which ends the painting
    // and completes the file. The PDF can be read only after this function has returned.
    QPdfWriter writer(path);
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
        // The writer starts with a page of its own, so newPage() is called one time less than
        // there are pages: twice for three pages.
        if (page > 1) {
            writer.newPage();
        }
        painter.drawText(QPointF(200, 400), QStringLiteral("Page %1").arg(page));
    }
}

// Lists the buttons in their order below the dialog, which lets the tests check the order of the
// answers as well as their wording.
QStringList answerTexts(const QDialog *dialog)
{
    QStringList texts;
    for (const auto *answer : dialog->findChildren<QPushButton *>()) {
        texts.append(answer->text());
    }
    return texts;
}

int pageCount(const QString &path)
{
    const std::shared_ptr<PdfDocument> document = PdfDocument::open(path);
    // An unreadable file gives -1, which matches no real page count, so a comparison fails instead
    // of using a null document.
    return document ? document->pageCount() : -1;
}

// Types a path into a panel and confirms it. (selectFile() leaves a focused name field alone.)
void choose(QFileDialog *panel, const QString &path)
{
    const QFileInfo info(path);
    // The folder is set first because only the bare file name is typed into the field.
    panel->setDirectory(info.absolutePath());
    // This name belongs to the line edit of Qt's own file dialog. A native system panel has no
    // such child and would fail the next check.
    auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(info.fileName());
    // QFileDialog declares accept() protected while QDialog has it public, so the cast makes the
    // call possible. The method is virtual, so the file dialog's own version still runs and
    // validates the entry.
    static_cast<QDialog *>(panel)->accept();
}

// Receives the result of an awaited task. finished is needed because an unset value can also be a
// real answer, as when a cancelled panel returns no URL.
template <typename T>
struct Outcome {
    bool finished = false;
    T value{};
};

// Starts the task and runs until the first suspension, then returns to the test, which can operate
// the panel meanwhile. The task is taken by value so that it lives in the coroutine's own frame.
// The outcome is written through a pointer and must exist until the task has ended.
template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, Outcome<T> *outcome)
{
    outcome->value = co_await std::move(task);
    // Set last, so finished is never true before the value is in place.
    outcome->finished = true;
}

} // namespace

// Opens the gate of the batches a test holds back.
class BatchGate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // One emission resumes each fakeBatch() that is waiting here.
    void released();
};

class tst_FileIntake : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void dragWithFilesTargetsTheDropZone();
    void droppedFilesKeepTheirOrder_data();
    void droppedFilesKeepTheirOrder();
    void dropSkipsItemsThatAreNotFiles();
    void twoFilesAskAndCancelConvertsNothing_data();
    void twoFilesAskAndCancelConvertsNothing();
    void mergeModeRefusesFilesThatAreNotPDFs();
    void singlePDFInMergeModeAsksWhatNext_data();
    void singlePDFInMergeModeAsksWhatNext();
    void mergeWithoutReadablePagesFails();
    void recognizedMergedPDFIsConvertedAndRemoved();
    void mergedPDFThatCannotBeWrittenFails();
    void savedMergedPDFShowsAsDone();
    void pastedImageIsConvertedAndRemoved_data();
    void pastedImageIsConvertedAndRemoved();
    void pasteConvertsTheFirstAcceptedFileOnly();
    void pasteWithoutFileOrImageFails_data();
    void pasteWithoutFileOrImageFails();
    void pastedImageThatCannotBeWrittenFails();
    void openPanelOffersTheAcceptedTypes_data();
    void openPanelOffersTheAcceptedTypes();
    void panelsKeepTheirOwnFolders();
    void windowHandsFilesToItsPipeline();
    void pastedFilesConvertTheFirstThroughAScanSavePanel();
    void pastedImageGoesAlsoWhenTheRealBatchFails();

private:
    // The arguments of one call to the batch runner, kept in the order of the calls.
    struct Call {
        QList<QUrl> files;
        BatchMode mode;
        bool fromCamera;
    };

    QCoro::Task<> fakeBatch(QList<QUrl> files, BatchMode mode, bool fromCamera);
    void releaseBatches(const ConversionStage &outcome);

    FileIntake *intake() const { return m_window->fileIntake(); }
    ConversionStage stage() const { return m_window->pipeline()->stage(); }
    QString file(const QString &name) const { return m_files.filePath(name); }
    QUrl url(const QString &name) const { return QUrl::fromLocalFile(file(name)); }
    void drop(const QList<QUrl> &urls);
    void setMergeMode(bool on);
    // Drops a PDF of 3 pages and one of 2 in merge mode.
    void mergeFiveDroppedPages();
    // The one batch so far read a single transient file: prefix, a fresh UUID, the extension, in
    // the temporary folder.
    void takeTemporaryInput(const QString &prefix, const QString &extension, QString *path);
    void click(QWidget *parent, const char *name);
    QStringList temporaryFiles() const;
    template <typename T>
    T *findTopLevel(const QString &name) const;
    void useTemporaryFolder(const QString &path);

    // Holds all the files of this run and removes them at the end. Inputs and temporary files get
    // separate folders, so temporaryFiles() lists only what was written as temporary.
    QTemporaryDir m_root;
    QDir m_files;
    QString m_temporaryFolder;
    std::unique_ptr<ContentView> m_window;
    QList<Call> m_calls;
    // Read by fakeBatch() when it starts, so it has to be set before the action that starts the
    // batch.
    bool m_holdBatches = false;
    // The stage in which a fake batch ends. It is read after the wait, so it can still be chosen
    // while the batch is held.
    ConversionStage m_outcome;
    BatchGate m_gate;
};

void tst_FileIntake::initTestCase()
{
    TestSupport::initTestEnvironment();
    AppSettings::shared().setAppLanguageRaw(QStringLiteral("en"));
    HV::registerFonts();
    QVERIFY(m_root.isValid());
    QDir root(m_root.path());
    QVERIFY(root.mkpath(QStringLiteral("files")) && root.mkpath(QStringLiteral("tmp")));
    m_files = QDir(root.filePath(QStringLiteral("files")));
    m_temporaryFolder = root.filePath(QStringLiteral("tmp"));
    useTemporaryFolder(m_temporaryFolder);
}

void tst_FileIntake::init()
{
    m_calls.clear();
    m_holdBatches = false;
    // The default end is a success without documents; a test that needs another sets it through
    // releaseBatches().
    m_outcome = ConversionStage::done({});
    m_window = std::make_unique<ContentView>();
    // Each window has its own intake, so the fake is installed again for every test, before any
    // file can reach the real pipeline.
    intake()->setBatchRunner(
        [this](QList<QUrl> files, BatchMode mode, bool fromCamera) { return fakeBatch(std::move(files), mode, fromCamera); });
    m_window->show();
}

void tst_FileIntake::cleanup()
{
    // Answer whatever is still open and let held batches end, so that no flow outlives its window.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Dialogs that were already answered may still await deletion; being invisible, they are
        // not rejected a second time.
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible()) {
            dialog->reject();
        }
    }
    // Has no waiting receiver if nothing is held. Otherwise the coroutine must resume now, because
    // it goes on to use the window's pipeline.
    releaseBatches(ConversionStage::idle());
    settle();
    m_window.reset();
    // The "empty clipboard" row relies on this, as it puts nothing on the clipboard itself.
    QGuiApplication::clipboard()->clear();
    // Some tests point to a missing folder; the usual one has to be back before the next test.
    useTemporaryFolder(m_temporaryFolder);
    // Leftovers of a failed test would otherwise break the next check for an empty folder.
    for (const QString &name : temporaryFiles()) {
        QFile::remove(QDir(m_temporaryFolder).filePath(name));
    }
}

// Stands in for a conversion: it records the call, shows the loading stage and ends in m_outcome.
// Without a hold it runs through in one go; with one it suspends until releaseBatches() emits the
// signal.
QCoro::Task<> tst_FileIntake::fakeBatch(QList<QUrl> files, BatchMode mode, bool fromCamera)
{
    // Recorded before any wait, so a test can examine the call while the batch is held.
    m_calls.append({files, mode, fromCamera});
    ConversionPipeline *pipeline = m_window->pipeline();
    pipeline->setStage(ConversionStage::loading());
    if (m_holdBatches) {
        co_await qCoro(&m_gate, &BatchGate::released);
    }
    pipeline->setStage(m_outcome);
}

void tst_FileIntake::releaseBatches(const ConversionStage &outcome)
{
    // The order matters: a resumed batch reads the outcome, so it must be stored before the signal
    // is emitted.
    m_outcome = outcome;
    // A batch started during the resumption then runs through instead of waiting for a signal that
    // has already passed.
    m_holdBatches = false;
    Q_EMIT m_gate.released();
    // Lets the code that awaited the batch go on, including the removal of its temporary file.
    settle();
}

void tst_FileIntake::useTemporaryFolder(const QString &path)
{
    // On Unix systems Qt reads TMPDIR whenever it is asked for the temporary folder, so a change
    // takes effect at once and without a restart.
    qputenv("TMPDIR", QFile::encodeName(path));
}

QStringList tst_FileIntake::temporaryFiles() const
{
    return QDir(m_temporaryFolder).entryList(QDir::Files);
}

void tst_FileIntake::drop(const QList<QUrl> &urls)
{
    auto *zone = m_window->findChild<DropZone *>(QStringLiteral("dropZone"));
    QVERIFY(zone);
    QMimeData data;
    data.setUrls(urls);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the zone: the application hands a drop only to the target of a real drag.
    static_cast<QObject *>(zone)->event(&event);
    // Dialogs raised by the drop are on screen when this returns, so callers can look for them
    // directly.
    settle();
}

void tst_FileIntake::setMergeMode(bool on)
{
    auto *box = m_window->findChild<QCheckBox *>(QStringLiteral("mergeCheckBox"));
    QVERIFY(box);
    box->setChecked(on);
    // The box and the window's mode must agree before a drop, as the mode decides what happens to
    // the files.
    QCOMPARE(m_window->mergeMode(), on);
}

void tst_FileIntake::mergeFiveDroppedPages()
{
    writePDF(file(QStringLiteral("three.pdf")), 3);
    writePDF(file(QStringLiteral("two.pdf")), 2);
    setMergeMode(true);
    drop({url(QStringLiteral("three.pdf")), url(QStringLiteral("two.pdf"))});
    QVERIFY(intake()->mergeResultDialog());
}

void tst_FileIntake::takeTemporaryInput(const QString &prefix, const QString &extension, QString *path)
{
    QCOMPARE(m_calls.size(), 1);
    QCOMPARE(m_calls.first().mode, BatchMode::oneOutputPerInput);
    // Pasted and merged inputs both arrive with this flag set, as files that exist only for the
    // batch.
    QCOMPARE(m_calls.first().fromCamera, true);
    QCOMPARE(m_calls.first().files.size(), 1);
    *path = m_calls.first().files.first().toLocalFile();
    // For a file, absolutePath() is the path of its folder, so this checks where the file was
    // created.
    QCOMPARE(QFileInfo(*path).absolutePath(), QFileInfo(m_temporaryFolder).absoluteFilePath());
    // Accepts prefix, UUID in capital hexadecimal digits and extension, for example
    // "merged-0A1B2C3D-1234-4ABC-8DEF-0123456789AB.pdf": 8 digits, three groups of 4, then 12. The
    // anchors reject anything before or after.
    const QRegularExpression name(u'^' + prefix + u"[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\."_s + extension + u'$');
    QVERIFY2(name.match(QFileInfo(*path).fileName()).hasMatch(), qPrintable(*path));
}

void tst_FileIntake::click(QWidget *parent, const char *name)
{
    QVERIFY(parent);
    auto *button = parent->findChild<QPushButton *>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    // click() would also work on a hidden button, so visibility is checked to keep the test to
    // what a user could press.
    QVERIFY(button->isVisible());
    button->click();
    // May delete the dialog that was clicked. Callers must not use the pointer afterwards and ask
    // the intake again.
    settle();
}

template <typename T>
T *tst_FileIntake::findTopLevel(const QString &name) const
{
    // Returns the first visible match or null. Skipping hidden windows matters when a panel is
    // opened twice, as the closed one can still be waiting for its deletion.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<T *>(widget); found && found->isVisible() && found->objectName() == name) {
            return found;
        }
    }
    return nullptr;
}

void tst_FileIntake::dragWithFilesTargetsTheDropZone()
{
    auto *zone = m_window->findChild<DropZone *>(QStringLiteral("dropZone"));
    QMimeData web;
    // A URL list alone is not enough: the address ends in ".pdf" but is not a local file, so the
    // zone must not light up.
    web.setUrls({QUrl(QStringLiteral("https://example.org/a.pdf"))});
    QDragEnterEvent webEnter(QPoint(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &webEnter);
    QVERIFY(!zone->isTargeted());

    QMimeData files;
    // No such file is created in this test; the zone goes by the URL.
    files.setUrls({url(QStringLiteral("a.pdf"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &enter);
    QVERIFY(enter.isAccepted());
    QVERIFY(zone->isTargeted());
    QDragLeaveEvent leave;
    QApplication::sendEvent(zone, &leave);
    QVERIFY(!zone->isTargeted());
}

void tst_FileIntake::droppedFilesKeepTheirOrder_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<BatchMode>("mode");
    QTest::addRow("merge into one") << QStringLiteral("batchMergeButton") << BatchMode::mergeIntoOne;
    QTest::addRow("one per file") << QStringLiteral("batchSeparateButton") << BatchMode::oneOutputPerInput;
}

// Drops three files, answers the question with the button of the row and checks that files and
// mode reach the batch unchanged.
void tst_FileIntake::droppedFilesKeepTheirOrder()
{
    QFETCH(QString, button);
    QFETCH(BatchMode, mode);
    // The names are out of alphabetical order, so sorting them anywhere on the way would be
    // noticed. The fake batch never reads them, so they need not exist.
    const QList<QUrl> dropped = {url(QStringLiteral("c.pdf")), url(QStringLiteral("a.png")), url(QStringLiteral("b.jpg"))};
    drop(dropped);

    ConfirmationDialog *dialog = intake()->batchModeDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->title(), QStringLiteral("Multiple Files Selected"));
    QCOMPARE(dialog->message(), QStringLiteral("3 files were selected. How should they be converted?"));
    // The answers in their order, Cancel last.
    QCOMPARE(answerTexts(dialog), (QStringList{QStringLiteral("Merge into one Word document"),
                                 QStringLiteral("Create a separate Word document for each file"), QStringLiteral("Cancel")}));
    // Nothing may start before the question has been answered.
    QVERIFY(m_calls.isEmpty());

    // The byte array from toLatin1() lives until the end of this statement, so the name stays
    // valid during the call.
    click(dialog, button.toLatin1().constData());
    QCOMPARE(m_calls.size(), 1);
    QCOMPARE(m_calls.first().files, dropped);
    QCOMPARE(m_calls.first().mode, mode);
    QCOMPARE(m_calls.first().fromCamera, false);
    QVERIFY(intake()->pendingBatchURLs().isEmpty());
    QVERIFY(!intake()->batchModeDialog());
}

void tst_FileIntake::dropSkipsItemsThatAreNotFiles()
{
    drop({QUrl(QStringLiteral("https://example.org/a.pdf")), url(QStringLiteral("b.pdf")),
          QUrl(QStringLiteral("mailto:someone@example.org"))});
    // One of the three items is a local file. The question about several files depends on that
    // remaining count, so it must not appear.
    QVERIFY(!intake()->batchModeDialog());
    QCOMPARE(m_calls.size(), 1);
    QCOMPARE(m_calls.first().files, QList<QUrl>{url(QStringLiteral("b.pdf"))});
    QCOMPARE(m_calls.first().mode, BatchMode::oneOutputPerInput);
    QCOMPARE(m_calls.first().fromCamera, false);

    // Nothing at all when no item is a file, also in merge mode.
    m_calls.clear();
    // Serves as a marker: if the stage is still cancelled afterwards, the drop has neither started
    // a batch nor reported a failure.
    m_window->pipeline()->setStage(ConversionStage::cancelled());
    for (const bool merge : {false, true}) {
        setMergeMode(merge);
        // Handed straight to the intake, so it has to filter the list itself and cannot rely on
        // the drop zone.
        intake()->handleDrop({QUrl(QStringLiteral("https://example.org/a.pdf"))});
        settle();
        QVERIFY(m_calls.isEmpty());
        QVERIFY(!intake()->batchModeDialog() && !intake()->mergeResultDialog());
        QCOMPARE(stage(), ConversionStage::cancelled());
    }
}

void tst_FileIntake::twoFilesAskAndCancelConvertsNothing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addRow("cancel button") << false;
    QTest::addRow("escape key") << true;
}

void tst_FileIntake::twoFilesAskAndCancelConvertsNothing()
{
    QFETCH(bool, escape);
    drop({url(QStringLiteral("a.pdf")), url(QStringLiteral("b.pdf"))});
    ConfirmationDialog *dialog = intake()->batchModeDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->message(), QStringLiteral("2 files were selected. How should they be converted?"));
    // The files wait here while the question is open, and both ways of cancelling must empty the
    // list.
    QCOMPARE(intake()->pendingBatchURLs().size(), 2);

    if (escape) {
        // QDialog turns Escape into reject(), so this reaches the cancelled answer without the
        // button.
        QTest::keyClick(dialog, Qt::Key_Escape);
        settle();
    } else {
        click(dialog, "batchCancelButton");
    }
    QVERIFY(!intake()->batchModeDialog());
    QVERIFY(intake()->pendingBatchURLs().isEmpty());
    QVERIFY(m_calls.isEmpty());
}

void tst_FileIntake::mergeModeRefusesFilesThatAreNotPDFs()
{
    // A real PDF, so the refusal can come only from the picture beside it. The drop is refused as
    // a whole and not reduced to its PDF.
    writePDF(file(QStringLiteral("letter.pdf")), 1);
    setMergeMode(true);
    drop({url(QStringLiteral("letter.pdf")), url(QStringLiteral("photo.png"))});
    QCOMPARE(stage(), ConversionStage::failed(QStringLiteral("Only PDF files can be dropped in merge mode.")));
    QVERIFY(!intake()->mergeResultDialog());
    QVERIFY(!intake()->holdsMergedPDF());
    QVERIFY(m_calls.isEmpty());
}

void tst_FileIntake::singlePDFInMergeModeAsksWhatNext_data()
{
    QTest::addColumn<QString>("name");
    // The second row shows that the extension is compared without regard to case.
    QTest::addRow("lower-case extension") << QStringLiteral("single.pdf");
    QTest::addRow("capital extension") << QStringLiteral("SINGLE.PDF");
}

// Even one PDF goes through the merge and its question, with a count of 1 in the message.
void tst_FileIntake::singlePDFInMergeModeAsksWhatNext()
{
    QFETCH(QString, name);
    writePDF(file(name), 2);
    // An old failure is left in place so that its removal can be seen once the question appears.
    m_window->pipeline()->setStage(ConversionStage::failed(QStringLiteral("An earlier failure")));
    setMergeMode(true);
    drop({url(name)});

    ConfirmationDialog *dialog = intake()->mergeResultDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->title(), QStringLiteral("PDFs merged"));
    QCOMPARE(dialog->message(), QStringLiteral("1 files were merged into one PDF. What should happen next?"));
    QCOMPARE(answerTexts(dialog), (QStringList{QStringLiteral("Recognize (convert to Word)"), QStringLiteral("Save as PDF"),
                                 QStringLiteral("Cancel")}));
    // The earlier result is cleared while the question is shown.
    QCOMPARE(stage(), ConversionStage::idle());
    // isHidden() asks whether the widget itself was hidden, so the result does not depend on its
    // parents.
    QVERIFY(m_window->findChild<QWidget *>(QStringLiteral("statusArea"))->isHidden());
    QVERIFY(intake()->holdsMergedPDF());
    QCOMPARE(intake()->pendingMergeFileCount(), 1);

    click(dialog, "mergeCancelButton");
    QVERIFY(!intake()->mergeResultDialog());
    // Cancelling gives up the merged document as well as the question.
    QVERIFY(!intake()->holdsMergedPDF());
    QVERIFY(m_calls.isEmpty());
    QCOMPARE(stage(), ConversionStage::idle());
}

void tst_FileIntake::mergeWithoutReadablePagesFails()
{
    // The name passes the check for PDFs, so the failure has to come from reading the content.
    QFile broken(file(QStringLiteral("broken.pdf")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("this is not a PDF");
    // Closing writes the buffered bytes to disk before the drop reads the file.
    broken.close();
    setMergeMode(true);
    drop({url(QStringLiteral("broken.pdf"))});
    QCOMPARE(stage(), ConversionStage::failed(QStringLiteral("None of the selected files contained readable PDF pages.")));
    QVERIFY(!intake()->mergeResultDialog());
    QVERIFY(!intake()->holdsMergedPDF());
}

void tst_FileIntake::recognizedMergedPDFIsConvertedAndRemoved()
{
    mergeFiveDroppedPages();
    QCOMPARE(intake()->mergeResultDialog()->message(),
             QStringLiteral("2 files were merged into one PDF. What should happen next?"));

    // Must come before the click: click() settles, and a batch that is not held would end at once
    // and the merged file could be gone before it is examined.
    m_holdBatches = true;
    click(intake()->mergeResultDialog(), "mergeRecognizeButton");
    QVERIFY(!intake()->holdsMergedPDF());
    QString merged;
    takeTemporaryInput(QStringLiteral("merged-"), QStringLiteral("pdf"), &merged);
    // A failed check inside the helper only leaves the helper. Without this the test would go on
    // with an empty or wrong path.
    if (QTest::currentTestFailed()) {
        return;
    }
    // 3 + 2 pages: both files were merged in full.
    QCOMPARE(pageCount(merged), 5);

    // The batch ends in a failure on purpose, because the temporary file has to go even when
    // nothing was converted.
    releaseBatches(ConversionStage::failed(QStringLiteral("No text could be recognized.")));
    QVERIFY(!QFile::exists(merged));
}

void tst_FileIntake::mergedPDFThatCannotBeWrittenFails()
{
    writePDF(file(QStringLiteral("one.pdf")), 1);
    setMergeMode(true);
    drop({url(QStringLiteral("one.pdf"))});
    // Changed only after the drop, so the merge itself succeeds and writing the temporary file is
    // the step that fails.
    useTemporaryFolder(QDir(m_root.path()).filePath(QStringLiteral("missing")));
    click(intake()->mergeResultDialog(), "mergeRecognizeButton");
    // Checks the kind and that there is some message, without tying the test to its wording.
    QCOMPARE(stage().kind(), ConversionStage::Kind::failed);
    QVERIFY(!stage().message().isEmpty());
    // A failed write keeps the merged document, so the pages are not lost with it.
    QVERIFY(intake()->holdsMergedPDF());
    QVERIFY(m_calls.isEmpty());
}

void tst_FileIntake::savedMergedPDFShowsAsDone()
{
    mergeFiveDroppedPages();
    // Answered from the keyboard: Return presses the answer that has the focus.
    auto *save = intake()->mergeResultDialog()->findChild<QPushButton *>(QStringLiteral("mergeSaveButton"));
    save->setFocus();
    QTest::keyClick(save, Qt::Key_Return);
    settle();

    auto *panel = findTopLevel<QFileDialog>(QStringLiteral("PagoraMergePDFSavePanel"));
    QVERIFY(panel);
    QCOMPARE(panel->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(panel->windowTitle(), QStringLiteral("Save PDF"));
    QCOMPARE(panel->labelText(QFileDialog::Accept), QStringLiteral("Save"));
    QCOMPARE(panel->nameFilters(), QStringList{QStringLiteral("*.pdf")});
    // value(0) gives an empty text for an empty list, so a missing proposal fails the comparison
    // instead of reading past the end.
    QCOMPARE(QFileInfo(panel->selectedFiles().value(0)).fileName(), QStringLiteral("Merged.pdf"));

    // Dismissing the panel changes nothing; the document stays held.
    panel->reject();
    settle();
    QCOMPARE(stage(), ConversionStage::idle());
    QVERIFY(intake()->holdsMergedPDF());

    // The question was closed by the first answer, so the save is started again directly; this
    // works only because the document is still held.
    intake()->saveMergedPDF();
    settle();
    // Looked up again, since the dismissed panel may have been deleted by settle().
    panel = findTopLevel<QFileDialog>(QStringLiteral("PagoraMergePDFSavePanel"));
    QVERIFY(panel);
    const QString target = file(QStringLiteral("Both.pdf"));
    choose(panel, target);
    settle();
    QCOMPARE(pageCount(target), 5);
    // Saving leads straight to the done stage with the chosen file, without a batch, and then
    // releases the document.
    QCOMPARE(stage(), ConversionStage::done({QUrl::fromLocalFile(target)}));
    QVERIFY(!intake()->holdsMergedPDF());
    QVERIFY(m_window->findChild<QWidget *>(QStringLiteral("resultActionsWidget"))->isVisible());
    QVERIFY(m_calls.isEmpty());
}

void tst_FileIntake::pastedImageIsConvertedAndRemoved_data()
{
    // Three ways for a batch to end; the temporary picture must be removed after each of them.
    QTest::addColumn<ConversionStage>("outcome");
    QTest::addRow("done") << ConversionStage::done({url(QStringLiteral("Scan-1.docx"))});
    QTest::addRow("failed") << ConversionStage::failed(QStringLiteral("No text could be recognized."));
    QTest::addRow("cancelled") << ConversionStage::cancelled();
}

void tst_FileIntake::pastedImageIsConvertedAndRemoved()
{
    QFETCH(ConversionStage, outcome);
    QImage screenshot(40, 30, QImage::Format_RGB32);
    screenshot.fill(Qt::darkCyan);
    QGuiApplication::clipboard()->setImage(screenshot);

    // Keeps the batch waiting so that the picture file can be opened before it is removed.
    m_holdBatches = true;
    click(m_window.get(), "pasteButton");
    QString pasted;
    takeTemporaryInput(QStringLiteral("paste-"), QStringLiteral("png"), &pasted);
    if (QTest::currentTestFailed()) {
        return;
    }
    // Reading the file back proves that it is a complete image and that its size was kept.
    QCOMPARE(QImage(pasted).size(), QSize(40, 30));

    releaseBatches(outcome);
    // The intake has to leave the stage as the batch set it, also after it has removed the file.
    QCOMPARE(stage(), outcome);
    QVERIFY(temporaryFiles().isEmpty());
}

void tst_FileIntake::pasteConvertsTheFirstAcceptedFileOnly()
{
    // The clipboard takes ownership of this object, so it is not deleted here.
    auto *data = new QMimeData;
    // The web address is not a local file and ".docx" is not an accepted type, so "Scan.PDF" is
    // the first match. "photo.png" would be accepted too but comes later and is dropped.
    data->setUrls({QUrl(QStringLiteral("https://example.org/web.pdf")), url(QStringLiteral("notes.docx")),
                   url(QStringLiteral("Scan.PDF")), url(QStringLiteral("photo.png"))});
    QGuiApplication::clipboard()->setMimeData(data);
    m_window->pasteFromClipboard();
    settle();
    QCOMPARE(m_calls.size(), 1);
    QCOMPARE(m_calls.first().files, QList<QUrl>{url(QStringLiteral("Scan.PDF"))});
    QCOMPARE(m_calls.first().mode, BatchMode::oneOutputPerInput);
    // Marks a transient input: its document goes through a save panel with a "Scan-" name.
    QCOMPARE(m_calls.first().fromCamera, true);
    // The file is already on disk and is passed on as it is, without a temporary copy.
    QVERIFY(temporaryFiles().isEmpty());
}

void tst_FileIntake::pasteWithoutFileOrImageFails_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addRow("empty clipboard") << QList<QUrl>{};
    QTest::addRow("file of another type") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/docs/notes.docx"))};
    QTest::addRow("web address") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.pdf"))};
}

void tst_FileIntake::pasteWithoutFileOrImageFails()
{
    QFETCH(QList<QUrl>, urls);
    // The row without URLs leaves the clipboard as cleanup() left it, that is, empty.
    if (!urls.isEmpty()) {
        auto *data = new QMimeData;
        data->setUrls(urls);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    m_window->pasteFromClipboard();
    settle();
    QCOMPARE(stage(), ConversionStage::failed(
                          QStringLiteral("No image or PDF found in clipboard. First copy a photo or file on iPhone/Mac.")));
    QVERIFY(m_calls.isEmpty());
}

void tst_FileIntake::pastedImageThatCannotBeWrittenFails()
{
    QImage screenshot(8, 8, QImage::Format_RGB32);
    screenshot.fill(Qt::white);
    QGuiApplication::clipboard()->setImage(screenshot);
    // The picture on the clipboard is valid; only its temporary file cannot be created.
    useTemporaryFolder(QDir(m_root.path()).filePath(QStringLiteral("missing")));
    m_window->pasteFromClipboard();
    settle();
    QCOMPARE(stage(), ConversionStage::failed(QStringLiteral("Could not read image from clipboard.")));
    QVERIFY(m_calls.isEmpty());
}

void tst_FileIntake::openPanelOffersTheAcceptedTypes_data()
{
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QString>("filter");
    QTest::addRow("convert") << false << QStringLiteral("*.pdf *.png *.jpg *.jpeg *.tif *.tiff *.heic *.bmp");
    QTest::addRow("merge") << true << QStringLiteral("*.pdf");
}

void tst_FileIntake::openPanelOffersTheAcceptedTypes()
{
    QFETCH(bool, merge);
    QFETCH(QString, filter);
    // The panel accepts only files that exist, and the merge row also has to read the page, so a
    // real PDF is written.
    writePDF(file(QStringLiteral("chosen.pdf")), 1);
    setMergeMode(merge);

    // Cancelled: nothing happens.
    click(m_window.get(), "selectFilesButton");
    auto *panel = findTopLevel<QFileDialog>(QStringLiteral("openPanel"));
    QVERIFY(panel);
    // Dismissed once first: the button must do nothing then and still open a new panel at the next
    // click.
    panel->reject();
    settle();
    QVERIFY(m_calls.isEmpty() && !intake()->mergeResultDialog());

    click(m_window.get(), "selectFilesButton");
    panel = findTopLevel<QFileDialog>(QStringLiteral("openPanel"));
    QVERIFY(panel);
    QCOMPARE(panel->fileMode(), QFileDialog::ExistingFiles);
    // Merge mode narrows the filter to PDFs, in line with its refusal of other files in a drop.
    QCOMPARE(panel->nameFilters(), QStringList{filter});
    choose(panel, file(QStringLiteral("chosen.pdf")));
    settle();
    if (merge) {
        QVERIFY(intake()->mergeResultDialog());
        QVERIFY(m_calls.isEmpty());
    } else {
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls.first().files, QList<QUrl>{url(QStringLiteral("chosen.pdf"))});
        QCOMPARE(m_calls.first().mode, BatchMode::oneOutputPerInput);
        QCOMPARE(m_calls.first().fromCamera, false);
    }
}

void tst_FileIntake::panelsKeepTheirOwnFolders()
{
    // The two folders have different parents, so panels that shared one remembered folder would
    // open in the wrong place.
    QVERIFY(m_files.mkpath(QStringLiteral("saves")) && m_files.mkpath(QStringLiteral("folders/target")));
    const QString saves = file(QStringLiteral("saves"));
    const QString target = file(QStringLiteral("folders/target"));
    FileDialogPanels &panels = intake()->panels();

    // A save panel given a folder opens there, with the proposed name and only its type.
    Outcome<std::optional<QUrl>> saved;
    // Returns while the panel is still waiting for an answer. The test then operates the panel,
    // and the result arrives in saved during a later settle().
    capture(panels.pickSaveLocation(QStringLiteral("Scan-2025-03-03_140509.docx"), QUrl::fromLocalFile(saves)), &saved);
    settle();
    auto *panel = findTopLevel<QFileDialog>(QStringLiteral("PagoraSavePanel"));
    QVERIFY(panel);
    QCOMPARE(panel->windowTitle(), QStringLiteral("Save Document As…"));
    QCOMPARE(panel->labelText(QFileDialog::Accept), QStringLiteral("Save"));
    QCOMPARE(panel->directory().absolutePath(), saves);
    QCOMPARE(panel->selectedFiles().value(0), QDir(saves).filePath(QStringLiteral("Scan-2025-03-03_140509.docx")));
    QCOMPARE(panel->nameFilters(), QStringList{QStringLiteral("*.docx")});
    choose(panel, QDir(saves).filePath(QStringLiteral("Chosen.docx")));
    settle();
    QVERIFY(saved.finished);
    QCOMPARE(saved.value, QUrl::fromLocalFile(QDir(saves).filePath(QStringLiteral("Chosen.docx"))));

    Outcome<std::optional<QUrl>> folder;
    capture(panels.pickDestinationFolder(), &folder);
    settle();
    panel = findTopLevel<QFileDialog>(QStringLiteral("PagoraFolderPanel"));
    QVERIFY(panel);
    QCOMPARE(panel->windowTitle(), QStringLiteral("Choose Destination Folder for the Word Documents"));
    QCOMPARE(panel->labelText(QFileDialog::Accept), QStringLiteral("Choose"));
    QCOMPARE(panel->fileMode(), QFileDialog::Directory);
    // With nothing else selected, a panel in directory mode answers with the folder it shows.
    panel->setDirectory(target);
    static_cast<QDialog *>(panel)->accept();
    settle();
    QVERIFY(folder.finished);
    QCOMPARE(folder.value, QUrl::fromLocalFile(target));

    // Each opens again where it was closed, and a cancelled panel answers none.
    Outcome<std::optional<QUrl>> again;
    // No folder is given this time, so the panel has to fall back on the one where the last save
    // was confirmed.
    capture(panels.pickSaveLocation(QStringLiteral("Report.docx"), std::nullopt), &again);
    settle();
    panel = findTopLevel<QFileDialog>(QStringLiteral("PagoraSavePanel"));
    QVERIFY(panel);
    QCOMPARE(panel->directory().absolutePath(), saves);
    panel->reject();
    settle();
    // Needed beside the next check: the value is also empty before the panel has been answered.
    QVERIFY(again.finished);
    QCOMPARE(again.value, std::nullopt);

    Outcome<std::optional<QUrl>> folderAgain;
    capture(panels.pickDestinationFolder(), &folderAgain);
    settle();
    panel = findTopLevel<QFileDialog>(QStringLiteral("PagoraFolderPanel"));
    QVERIFY(panel);
    // The folder chosen before is opened itself, not its parent.
    QCOMPARE(panel->directory().absolutePath(), target);
    panel->reject();
    settle();
    QVERIFY(folderAgain.finished);
    QCOMPARE(folderAgain.value, std::nullopt);
}

void tst_FileIntake::windowHandsFilesToItsPipeline()
{
    // The window's own pipeline, with no stand-in: a file it cannot read ends the batch failed.
    intake()->setBatchRunner({});
    // The settings are shared and cleanup() does not reset this one, so it stays on for the tests
    // that follow.
    AppSettings::shared().setSaveToInputLocation(true);
    // A drop checks for local files and not for their type, so this one reaches the pipeline and
    // is refused there.
    drop({url(QStringLiteral("notes.txt"))});
    QTRY_COMPARE(stage(), ConversionStage::failed(ConversionError::unsupportedFile().errorDescription()));
}

void tst_FileIntake::pastedFilesConvertTheFirstThroughAScanSavePanel()
{
    // The whole road through the window's own pipeline: only the first accepted file is read, and
    // its document is placed through the save panel in the Documents folder with a "Scan-" name.
    intake()->setBatchRunner({});
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The save panel can open in the Documents folder only if it exists, so it is created first;
    // mkpath() also succeeds when it is already there.
    QVERIFY(QDir().mkpath(documents));
    writePDF(file(QStringLiteral("Scan.PDF")), 1);
    auto *data = new QMimeData;
    data->setUrls({url(QStringLiteral("notes.docx")), url(QStringLiteral("Scan.PDF")), url(QStringLiteral("photo.png"))});
    QGuiApplication::clipboard()->setMimeData(data);
    m_window->pasteFromClipboard();

    QFileDialog *panel = nullptr;
    // The assignment is part of the condition and is repeated until the panel appears, which
    // leaves the found pointer in panel. The conversion runs first, hence the long limit.
    QTRY_VERIFY_WITH_TIMEOUT((panel = findTopLevel<QFileDialog>(QStringLiteral("PagoraSavePanel"))), 30000);
    QCOMPARE(panel->directory().absolutePath(), QDir(documents).absolutePath());
    const QString proposed = QFileInfo(panel->selectedFiles().value(0)).fileName();
    // Checks the form and not the time itself: "Scan-2025-03-03_140509.docx" would match.
    QVERIFY2(QRegularExpression(QStringLiteral("^Scan-\\d{4}-\\d{2}-\\d{2}_\\d{6}\\.docx$")).match(proposed).hasMatch(),
             qPrintable(proposed));

    const QString target = file(QStringLiteral("Scanned.docx"));
    choose(panel, target);
    // The document is written only after the panel has been confirmed, so the stage is polled
    // again.
    QTRY_COMPARE_WITH_TIMEOUT(stage(), ConversionStage::done({QUrl::fromLocalFile(target)}), 60000);
    QVERIFY(QFileInfo(target).size() > 0);
}

void tst_FileIntake::pastedImageGoesAlsoWhenTheRealBatchFails()
{
    // A blank picture holds no text: the window's own pipeline fails the batch, and the pasted
    // file is gone once it has.
    intake()->setBatchRunner({});
    QImage blank(200, 120, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QGuiApplication::clipboard()->setImage(blank);
    m_window->pasteFromClipboard();
    QTRY_COMPARE_WITH_TIMEOUT(stage(), ConversionStage::failed(ConversionError::noContentExtracted().errorDescription()),
                              60000);
    // The failed stage can be seen before the code that awaited the batch has resumed, and that
    // code removes the file.
    settle();
    QVERIFY(temporaryFiles().isEmpty());
}

QTEST_MAIN(tst_FileIntake)
#include "tst_FileIntake.moc"
