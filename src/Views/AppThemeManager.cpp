/*
 * Switches the application between the Fusion style with a palette built from the colour tokens
 * and the desktop's own style with an empty palette. apply() first makes sure the desktop style's
 * name is recorded, then sets style and palette, and finally queues a redraw of the widgets. The
 * order matters, because the name can only be learned before another style is set.
 */
#include "AppThemeManager.h"

#include "HalvestraTheme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace AppThemeManager {

namespace {

// The desktop's style, noted before the first theme replaces it.
const QString &desktopStyleName()
{
    // Evaluated once, at the first call; later calls return the same name even while Fusion is
    // active.
    static const QString name = QApplication::style() ? QApplication::style()->name() : QStringLiteral("fusion");
    return name;
}

void setStyleNamed(const QString &name)
{
    // Setting the active style again would repolish every widget for nothing. The comparison
    // ignores case, so "fusion" and "Fusion" count as the same.
    if (QApplication::style() && QApplication::style()->name().compare(name, Qt::CaseInsensitive) == 0) {
        return;
    }
    QApplication::setStyle(QStyleFactory::create(name));
}

} // namespace

QPalette palette(bool dark)
{
    using HV::Token;
    // The tokens are resolved for the requested look, not the current one, as the palette is built
    // before it is applied.
    const auto c = [dark](Token token) { return HV::color(token, dark); };
    QPalette result;
    result.setColor(QPalette::Window, c(Token::papier));
    result.setColor(QPalette::WindowText, c(Token::tinte));
    // Dark fields sit a step above the paper, or their edges would vanish in it.
    result.setColor(QPalette::Base, dark ? c(Token::papier2) : c(Token::papier));
    result.setColor(QPalette::AlternateBase, c(Token::papier2));
    result.setColor(QPalette::Text, c(Token::tinte));
    result.setColor(QPalette::Button, c(Token::papier2));
    result.setColor(QPalette::ButtonText, c(Token::tinte));
    result.setColor(QPalette::BrightText, Qt::white);
    result.setColor(QPalette::Highlight, c(Token::signal));
    result.setColor(QPalette::HighlightedText, Qt::white);
    result.setColor(QPalette::ToolTipBase, c(Token::papier));
    result.setColor(QPalette::ToolTipText, c(Token::tinte));
    result.setColor(QPalette::PlaceholderText, c(Token::grau));
    result.setColor(QPalette::Link, c(Token::signalText));
    result.setColor(QPalette::LinkVisited, c(Token::signalText));
    result.setColor(QPalette::Light, dark ? c(Token::linie) : QColor(Qt::white));
    result.setColor(QPalette::Midlight, c(Token::papier2));
    result.setColor(QPalette::Mid, c(Token::linie));
    result.setColor(QPalette::Dark, c(Token::grau));
    result.setColor(QPalette::Shadow, dark ? QColor(Qt::black) : c(Token::grau));
    // setColor() without a group writes all groups, so the disabled greys must follow the general
    // colours or they would be overwritten.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        result.setColor(QPalette::Disabled, role, c(Token::grau));
    }
    return result;
}

void apply(AppTheme theme)
{
    // Called only to record the name. Without it, a first call with a forced theme would leave
    // Fusion to be noted as the desktop's style.
    desktopStyleName();
    switch (theme) {
    case AppTheme::system:
        setStyleNamed(desktopStyleName());
        // An empty palette resolves against the desktop's, and keeps following it.
        QApplication::setPalette(QPalette());
        break;
    case AppTheme::light:
    case AppTheme::dark:
        setStyleNamed(QStringLiteral("Fusion"));
        QApplication::setPalette(palette(theme == AppTheme::dark));
        break;
    }
    // Painted widgets resolve their tokens when drawn: redraw every window now.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        window->update();
        // The search covers the whole tree, not just direct children. update() merely queues a
        // repaint, and several requests merge into one.
        const QList<QWidget *> children = window->findChildren<QWidget *>();
        for (QWidget *child : children) {
            child->update();
        }
    }
}

} // namespace AppThemeManager
