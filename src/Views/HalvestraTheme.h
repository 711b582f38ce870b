#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QLabel;

// The house look shared by every window: colour tokens that follow the light and dark
// appearance, the two shipped font families, the icon symbols, the button look, the brand mark
// and the small help hints of the settings tabs.
namespace HV {

enum class Token { papier, papier2, linie, tinte, grau, signal, signalText, erfolg };

// A token's value in one appearance.
QColor color(Token token, bool dark);

// Whether windows are drawn dark right now: read from the application palette each time, so
// that a token drawn after a theme change resolves against the new appearance.
bool isDarkAppearance();

// The tokens, resolved against the current appearance at each call. Widgets call them while
// painting or restyling, never keep the result.
QColor papier();
QColor papier2();
QColor linie();
QColor tinte();
QColor grau();
QColor signal();
QColor signalText();
QColor erfolg();
inline QColor resolve(Token token) { return color(token, isDarkAppearance()); }

// Registers the fonts of the resources' "Fonts" folder for this process: exactly the files
// whose extension is ".ttf" in lower case. Failures are passed over; the start goes on.
void registerFonts();
// The same for a given folder; returns the files that were registered, in listing order.
QStringList registerFonts(const QString &fontsFolder);

// Fonts by family, sized in device-independent pixels as the layouts are.
QFont manrope(int pixelSize, QFont::Weight weight = QFont::Normal);
QFont mono(int pixelSize, QFont::Weight weight = QFont::Normal);
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);

// The pictures of the interface, drawn from the shipped icon font.
enum class Symbol {
    help,        // question mark in a circle
    support,     // cup and saucer, filled
    supportOutline,
    settings,    // gear
    folder,
    clipboard,
    share,       // square with an arrow up
    print,
    reveal,      // magnifying glass
    success,     // check mark in a filled circle
    warning,     // exclamation mark in a filled triangle
    cancelled,   // x in a circle
    externalLink,
    documentText,
    textViewfinder,
    sparkles,
};
QString glyph(Symbol symbol);
QFont symbolFont(int pixelSize);

// Sets the colour a label or check box draws its text in.
void setTextColor(QWidget *widget, const QColor &color);

} // namespace HV

// The button look of the windows: a filled accent button (prominent) or a plain one.
struct HVButtonStyle {
    bool prominent = false;

    QColor labelColor() const;
    QColor background(bool pressed) const;
    QColor border() const;
    static constexpr double pressedOpacity = 0.85;
    static constexpr int horizontalPadding = 14;
    static constexpr int verticalPadding = 7;

    void paint(QPainter &painter, const QRect &rect, bool pressed) const;
};

// A push button drawn in HVButtonStyle, with an optional symbol before its text. Being a push
// button, it can be a dialog's default button.
class HVButton final : public QPushButton
{
    Q_OBJECT

public:
    HVButton(const QString &text, bool prominent, QWidget *parent = nullptr);

    void setSymbol(HV::Symbol symbol);
    bool isProminent() const { return m_style.prominent; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HVButtonStyle m_style;
    std::optional<HV::Symbol> m_symbol;
};

// A borderless button that shows one symbol in a colour resolved at every paint.
class SymbolButton : public QToolButton
{
    Q_OBJECT

public:
    SymbolButton(HV::Symbol symbol, int pixelSize, std::function<QColor()> color, QWidget *parent = nullptr);

    HV::Symbol symbol() const { return m_symbol; }
    QColor currentColor() const { return m_color(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HV::Symbol m_symbol;
    int m_pixelSize;
    std::function<QColor()> m_color;
};

// A plain area filled with a token, with optional one-pixel token lines along its top and bottom.
class TokenPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TokenPanel(HV::Token background, QWidget *parent = nullptr);

    void setBackground(HV::Token background);
    HV::Token background() const { return m_background; }
    void setTopLine(std::optional<HV::Token> line);
    void setBottomLine(std::optional<HV::Token> line);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HV::Token m_background;
    std::optional<HV::Token> m_topLine;
    std::optional<HV::Token> m_bottomLine;
};

// The maker's two-shape brand mark in a 10 : 7 frame, fitted into whatever rectangle it gets.
class HalvestraMark final : public QWidget
{
    Q_OBJECT

public:
    HalvestraMark(HV::Token upper, HV::Token lower, QWidget *parent = nullptr);

    // Fixes the width; the height follows the mark's proportions.
    void setMarkWidth(int width);
    // Half a turn about the centre (the main window's merge mode).
    void setTurned(bool turned);
    bool isTurned() const { return m_turned; }

    static constexpr double aspectRatio = 10.0 / 7.0;
    // Paints the mark fitted and centred in `rect`.
    static void paint(QPainter &painter, const QRectF &rect, const QColor &upper, const QColor &lower, bool turned = false);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HV::Token m_upper;
    HV::Token m_lower;
    bool m_turned = false;
};

// A small question mark: hovering shows the text as a tooltip, a click opens it below the
// button in a popup 280 wide that grows to fit the whole text.
class HelpHint final : public SymbolButton
{
    Q_OBJECT
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)

public:
    explicit HelpHint(const QString &text, QWidget *parent = nullptr);
    ~HelpHint() override;

    QString text() const { return m_text; }
    bool isShown() const { return m_shown; }
    // The open popup, while shown.
    QFrame *popup() const { return m_popup; }

    static constexpr int popupTextWidth = 280;
    static constexpr int popupPadding = 12;

Q_SIGNALS:
    void shownChanged(bool shown);

private:
    void setShown(bool shown);

    QString m_text;
    bool m_shown = false;
    QFrame *m_popup = nullptr;
};

// A section title with its help hint 6 to the right.
class HintHeader final : public QWidget
{
    Q_OBJECT

public:
    HintHeader(const QString &title, const QString &hint, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    HelpHint *hint() const { return m_hint; }

private:
    QLabel *m_title;
    HelpHint *m_hint;
};
