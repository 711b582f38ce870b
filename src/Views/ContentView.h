#pragma once

#include "Models/DocumentModels.h"
#include "SettingsPanel.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QUrl>

class ConversionPipeline;
class DropZone;
class ElidedLabel;
class FileIntake;
class HVButton;
class QCheckBox;
class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolBar;
class SymbolButton;
class TokenPanel;

// The application's only window: the merge switch and the actions on finished documents, the
// drop zone, the progress or result of the last conversion, the action buttons and the status
// bar, under a toolbar with the product name, help, support and settings. Its content is
// 560 × 380 and cannot be resized. It owns the window's one pipeline and redraws from the
// pipeline's stage alone; it hosts the settings sheet.
class ContentView final : public QMainWindow
{
    Q_OBJECT

public:
    explicit ContentView(QWidget *parent = nullptr);
    ~ContentView() override;

    static constexpr QSize contentSize{560, 380};

    ConversionPipeline *pipeline() const { return m_pipeline; }
    // The drop, open-panel and paste flows with their dialogs.
    FileIntake *fileIntake() const { return m_intake; }

    bool mergeMode() const { return m_mergeMode; }
    bool isSettingsShown() const { return m_showSettings; }
    void setShowSettings(bool shown);
    // The sheet's panel while it is shown.
    SettingsPanel *settingsPanel() const { return m_settingsPanel; }

    // Texts and rules of the stage, shared by the status area and the status bar.
    static bool isBusy(const ConversionStage &stage);
    static QString statusText(const ConversionStage &stage);
    static QString version();

    // File intake: a drop on the drop zone, the select-files button and the paste button.
    void handleDrop(const QList<QUrl> &urls);
    void openFilePicker();
    void pasteFromClipboard();

    // No toolbar context menu: the toolbar cannot be hidden.
    QMenu *createPopupMenu() override { return nullptr; }

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildToolBarContent();
    QWidget *buildMainContent();
    QWidget *buildStatusArea();
    QWidget *buildStatusBar();

    void showStage(const ConversionStage &stage);
    void setMergeMode(bool on);
    void showSupport();
    void restyle();
    QColor toolBarForeground() const;

    ConversionPipeline *m_pipeline;
    FileIntake *m_intake;
    bool m_mergeMode = false;
    bool m_showSettings = false;
    bool m_restyling = false;

    QToolBar *m_toolBar = nullptr;
    QLabel *m_productName = nullptr;
    QCheckBox *m_mergeCheckBox = nullptr;
    QWidget *m_resultActions = nullptr;
    DropZone *m_dropZone = nullptr;
    QWidget *m_statusArea = nullptr;
    QWidget *m_progressRow = nullptr;
    QLabel *m_progressLabel = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QWidget *m_resultRow = nullptr;
    QLabel *m_resultIcon = nullptr;
    QLabel *m_resultText = nullptr;
    TokenPanel *m_statusBar = nullptr;
    TokenPanel *m_statusSquare = nullptr;
    ElidedLabel *m_statusText = nullptr;
    QLabel *m_versionLabel = nullptr;

    QPointer<QDialog> m_settingsSheet;
    QPointer<SettingsPanel> m_settingsPanel;
};
