/*
 * Supplies the fixed contact links and builds the toolbar's help menu from them. The constructor
 * passes each link through addLink, which makes an item that opens the address, or a disabled one
 * where there is no address. The About entry needs no address and is wired separately.
 */
#include "HelpMenuButton.h"

#include "AboutView.h"
#include "Engine/DesktopActions.h"
#include "Models/LocalizationManager.h"

#include <QMenu>

namespace HelpLinks {

namespace {
const QString mailbox = QStringLiteral("hello@pagora.example");
}

std::optional<QUrl> website()
{
    static const QUrl address(QStringLiteral("https://www.pagora.example/"));
    return address;
}

std::optional<QUrl> email()
{
    // Joined on the first call and then kept, so this link and emailAddress() rest on the same
    // mailbox text.
    static const QUrl address(QStringLiteral("mailto:") + mailbox);
    return address;
}

std::optional<QUrl> github()
{
    return std::nullopt;
}

QString emailAddress()
{
    return mailbox;
}

} // namespace HelpLinks

namespace {

QAction *addLink(QMenu *menu, const QString &objectName, L key, const std::optional<QUrl> &address)
{
    QAction *action = menu->addAction(LocalizationManager::shared().t(key));
    action->setObjectName(objectName);
    action->setEnabled(address.has_value());
    if (address) {
        // The address is copied into the handler, because the optional passed in is a temporary
        // that ends with the constructor's statement, long before a click.
        QObject::connect(action, &QAction::triggered, menu, [url = *address] { DesktopActions::open(url); });
    }
    return action;
}

} // namespace

HelpMenuButton::HelpMenuButton(std::function<QColor()> color, QWidget *parent)
    : SymbolButton(HV::Symbol::help, 17, std::move(color), parent)
{
    setObjectName(QStringLiteral("helpMenuButton"));
    setToolTip(LocalizationManager::shared().t(L::help_tooltip));
    setPopupMode(QToolButton::InstantPopup);

    // setMenu below does not take ownership; the menu is deleted with the button because the
    // button is its parent.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("helpMenu"));
    addLink(menu, QStringLiteral("websiteAction"), L::website_button, HelpLinks::website());
    addLink(menu, QStringLiteral("githubAction"), L::github_button, HelpLinks::github());
    addLink(menu, QStringLiteral("emailAction"), L::email_button, HelpLinks::email());
    menu->addSeparator();
    QAction *about = menu->addAction(LocalizationManager::shared().t(L::about_button));
    about->setObjectName(QStringLiteral("aboutAction"));
    connect(about, &QAction::triggered, this, [] { AboutWindowController::shared().showWindow(); });
    setMenu(menu);
}
