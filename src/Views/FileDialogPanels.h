#pragma once

#include "Engine/ConversionPipeline.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>
#include <QWidget>

#include <optional>

class QFileDialog;

// The window's file panels: the pipeline's save and folder panels, the open panel of the
// select-files button and the save panel of a merged PDF. Each is a QFileDialog opened
// window-modal with open() and awaited, so no event loop runs inside a coroutine; the answer is
// none when the user cancels.
//
// A panel with an identifier keeps its own memory of the folder it was last closed in and opens
// there the next time, unless it is given a folder to open in.
class FileDialogPanels final : public PipelinePanels
{
public:
    explicit FileDialogPanels(QWidget *window);

    // Besides the pipeline's two panels.
    static constexpr QStringView mergedPDFSavePanelIdentifier = u"PagoraMergePDFSavePanel";
    // The open panel has no identifier; its dialog carries this object name.
    static constexpr QStringView openPanelName = u"openPanel";

    // Name patterns of the open panel: PDF only in merge mode, else PDF and the image types.
    static QStringList openPanelPatterns(bool pdfOnly);

    QCoro::Task<std::optional<QUrl>> pickSaveLocation(QString suggestedName,
                                                      std::optional<QUrl> defaultDirectory) override;
    QCoro::Task<std::optional<QUrl>> pickDestinationFolder() override;

    // Several existing files, in the order the panel gives them.
    QCoro::Task<std::optional<QList<QUrl>>> pickFilesToOpen(bool pdfOnly);
    // Save panel "PagoraMergePDFSavePanel", proposing "Merged.pdf".
    QCoro::Task<std::optional<QUrl>> pickMergedPDFSaveLocation();

    // The folder a panel with this identifier was last closed in, if any.
    static std::optional<QString> rememberedFolder(QStringView identifier);

private:
    QFileDialog *makeDialog(QStringView identifier, const QString &title, const QString &prompt);
    QFileDialog *makeSavePanel(QStringView identifier, const QString &title, const QString &prompt,
                               const QString &suggestedName, std::optional<QUrl> directory);
    // Shows the panel in front and waits for its answer; the chosen addresses on acceptance.
    QCoro::Task<std::optional<QList<QUrl>>> run(QFileDialog *dialog);

    QPointer<QWidget> m_window;
};
