/*
 * Fills the main window's menu bar, menu by menu, in a single call to install. Items go through
 * addCommand, which gives them a text, an object name, a shortcut and a handler. Edit items are
 * forwarded by method name to the focused widget, window items act on the list from visibleWindows
 * or on the active window, and others go to shared objects such as the settings. install should
 * run once per window, since another call would add the menus again.
 */
#include "MenuCommands.h"

#include "AboutView.h"
#include "AppNotifications.h"
#include "ContentView.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QWidget>

namespace MenuCommands {

namespace {

QString t(L key)
{
    return LocalizationManager::shared().t(key);
}

// An empty key sequence, passed as {}, leaves the command without a shortcut. The menu is the
// context of the connection, so a handler that captures the window is dropped together with the
// menu.
template <typename Action>
QAction *addCommand(QMenu *menu, const char *objectName, L key, const QKeySequence &shortcut, Action action)
{
    QAction *command = menu->addAction(t(key));
    command->setObjectName(QString::fromLatin1(objectName));
    command->setShortcut(shortcut);
    // The commands answer in every window of the program, the About window and the settings
    // sheet included, as a menu bar shared by all of them would.
    command->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(command, &QAction::triggered, menu, action);
    return command;
}

// The edit commands go to the widget with the keyboard focus, if it takes them; otherwise
// nothing happens.
bool sendToFocus(const char *method)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus) {
        return false;
    }
    // The lookup wants a full signature while invokeMethod wants the bare name: "undo" is searched
    // as "undo()". A text field has such a slot; a plain push button does not, so the lookup gives
    // -1 and the result is false. Looking first also avoids the warning Qt logs when an unknown
    // method is invoked.
    const QByteArray signature = QByteArray(method) + "()";
    if (focus->metaObject()->indexOfMethod(signature.constData()) < 0) {
        return false;
    }
    // True means the widget was called, not that anything changed in it. Paste relies on this to
    // decide whether the main window gets its turn.
    return QMetaObject::invokeMethod(focus, method);
}

// Minimised windows are included so that "show all" can find them. Popups and tooltips are left
// out, otherwise an open menu would be treated as a window of its own.
QList<QWidget *> visibleWindows()
{
    QList<QWidget *> windows;
    const QWidgetList all = QApplication::topLevelWidgets();
    for (QWidget *window : all) {
        if (window->isWindow() && (window->isVisible() || window->isMinimized())
            && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip) {
            windows.append(window);
        }
    }
    return windows;
}

// The title names what a click will do, not the present state: with the bar shown (true) it offers
// to hide it.
void statusBarTitle(QAction *action, bool shown)
{
    action->setText(shown ? t(L::menu_hide_statusbar) : t(L::menu_show_statusbar));
}

} // namespace

void install(ContentView &window)
{
    QMenuBar *bar = window.menuBar();
    bar->setObjectName(QStringLiteral("mainMenuBar"));
    AppSettings &settings = AppSettings::shared();

    QMenu *app = bar->addMenu(QStringLiteral("Pagora"));
    app->setObjectName(QStringLiteral("applicationMenu"));
    addCommand(app, "aboutAppAction", L::menu_about_app, {}, [] { AboutWindowController::shared().showWindow(); });
    app->addSeparator();
    addCommand(app, "settingsAction", L::settings_tooltip, QKeySequence(Qt::CTRL | Qt::Key_Comma),
               [] { AppNotifications::shared().postToggleSettingsPanel(); });
    app->addSeparator();
    // Hiding maps onto minimising: a hidden window could not be brought back on a desktop
    // without a dock of running programs.
    addCommand(app, "hideAppAction", L::menu_hide_app, QKeySequence(Qt::CTRL | Qt::Key_H), [] {
        const QList<QWidget *> windows = visibleWindows();
        for (QWidget *shown : windows) {
            shown->showMinimized();
        }
    });
    // Other programs' windows are the desktop's: there is nothing this program may hide.
    QAction *hideOthers = addCommand(app, "hideOthersAction", L::menu_hide_others,
                                     QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H), [] {});
    // Disabling the item also keeps its shortcut from triggering the empty handler.
    hideOthers->setEnabled(false);
    addCommand(app, "showAllAction", L::menu_show_all, {}, [] {
        const QList<QWidget *> windows = visibleWindows();
        for (QWidget *shown : windows) {
            // Only minimised windows are touched, because showNormal would also shrink a maximised
            // one.
            if (shown->isMinimized()) {
                shown->showNormal();
            }
        }
    });
    app->addSeparator();
    addCommand(app, "quitAction", L::menu_quit_app, QKeySequence(Qt::CTRL | Qt::Key_Q),
               [] { QCoreApplication::quit(); });

    QMenu *edit = bar->addMenu(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    addCommand(edit, "undoAction", L::menu_undo, QKeySequence(Qt::CTRL | Qt::Key_Z), [] { sendToFocus("undo"); });
    addCommand(edit, "redoAction", L::menu_redo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
               [] { sendToFocus("redo"); });
    edit->addSeparator();
    addCommand(edit, "cutAction", L::menu_cut, QKeySequence(Qt::CTRL | Qt::Key_X), [] { sendToFocus("cut"); });
    addCommand(edit, "copyAction", L::menu_copy, QKeySequence(Qt::CTRL | Qt::Key_C), [] { sendToFocus("copy"); });
    // Paste and the window's paste button share Ctrl+V: a text field with the focus pastes,
    // otherwise the main window converts what is on the clipboard.
    addCommand(edit, "pasteAction", L::menu_paste, QKeySequence(Qt::CTRL | Qt::Key_V), [&window] {
        // The order matters: the focused widget is asked first, and the main window converts only
        // if that widget has no paste method. The active window check keeps Ctrl+V in the About
        // window, which shares this shortcut, from starting a conversion behind it.
        if (!sendToFocus("paste") && QApplication::activeWindow() == &window) {
            window.pasteFromClipboard();
        }
    });
    addCommand(edit, "selectAllAction", L::menu_select_all, QKeySequence(Qt::CTRL | Qt::Key_A),
               [] { sendToFocus("selectAll"); });

    QMenu *view = bar->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("viewMenu"));
    // The handler only flips the setting. The title given here is provisional and is replaced just
    // below by the one matching the stored value.
    QAction *statusBar = addCommand(view, "statusBarAction", L::menu_hide_statusbar, QKeySequence(Qt::CTRL | Qt::Key_Slash),
                                    [] { AppSettings::shared().setShowStatusBar(!AppSettings::shared().showStatusBar()); });
    statusBarTitle(statusBar, settings.showStatusBar());
    // Following the setting's signal keeps the title right wherever the change comes from. The
    // action is the context, so the connection ends before the captured pointer could dangle; the
    // shared settings object does not belong to this window.
    QObject::connect(&settings, &AppSettings::showStatusBarChanged, statusBar,
                     [statusBar](bool shown) { statusBarTitle(statusBar, shown); });

    QMenu *windowMenu = bar->addMenu(QStringLiteral("Window"));
    windowMenu->setObjectName(QStringLiteral("windowMenu"));
    addCommand(windowMenu, "minimizeAction", L::menu_minimize, QKeySequence(Qt::CTRL | Qt::Key_M), [] {
        // No window is active while another program has the focus, hence the null check.
        if (QWidget *active = QApplication::activeWindow()) {
            active->showMinimized();
        }
    });
    addCommand(windowMenu, "zoomAction", L::menu_zoom, {}, [] {
        if (QWidget *active = QApplication::activeWindow()) {
            active->isMaximized() ? active->showNormal() : active->showMaximized();
        }
    });
    windowMenu->addSeparator();
    addCommand(windowMenu, "bringAllToFrontAction", L::menu_bring_all_to_front, {}, [&window] {
        const QList<QWidget *> windows = visibleWindows();
        for (QWidget *shown : windows) {
            shown->raise();
        }
        // raise only changes the stacking order, so activation is requested separately, for the
        // main window, once the others are in place.
        window.activateWindow();
    });

    QMenu *help = bar->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("helpMenuBarMenu"));
    addCommand(help, "helpAppAction", L::menu_help_app, {}, [] { AboutWindowController::shared().showWindow(); });
}

} // namespace MenuCommands
