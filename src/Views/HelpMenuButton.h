#pragma once

#include "HalvestraTheme.h"

#include <QUrl>

#include <functional>
#include <optional>

// The maker's addresses. There is no public source repository, so `github` is none and its
// menu item stays disabled.
namespace HelpLinks {

std::optional<QUrl> website();
std::optional<QUrl> email();
std::optional<QUrl> github();
// The mailbox of `email` without its "mailto:".
QString emailAddress();

} // namespace HelpLinks

// The toolbar's help menu: website, GitHub, e-mail, and the About window.
class HelpMenuButton final : public SymbolButton
{
    Q_OBJECT

public:
    HelpMenuButton(std::function<QColor()> color, QWidget *parent = nullptr);
};
