/*
 * Gives the interface its look: colours by token for the light and dark appearance, fonts, icon
 * glyphs, and small widgets that paint themselves from these. The painted widgets keep tokens or
 * colour functions rather than finished colours and look them up in paintEvent; the hint popup
 * instead fixes its palette when it is made. Token and symbol lookups run over constant tables and
 * give an empty result for a value without an entry. registerFonts has to run before the named
 * fonts are used, or Qt substitutes other families.
 */
#include "HalvestraTheme.h"

#include "Engine/ResourceLocator.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <array>

namespace HV {

namespace {

// Both colours are written as 0xRRGGBB, without alpha.
struct TokenValues {
    Token token;
    quint32 light;
    quint32 dark;
};

// The ink of the light look is the paper of the dark look.
constexpr std::array tokenTable = {
    TokenValues{Token::papier, 0xFFFFFF, 0x282A39},  TokenValues{Token::papier2, 0xF4F4F6, 0x323548},
    TokenValues{Token::linie, 0xDADBE2, 0x44475C},   TokenValues{Token::tinte, 0x282A39, 0xF2F2F5},
    TokenValues{Token::grau, 0x5E6072, 0xA9ABBB},    TokenValues{Token::signal, 0xEA3423, 0xEF4433},
    TokenValues{Token::signalText, 0xC42A1B, 0xFF8172}, TokenValues{Token::erfolg, 0x2E7D4F, 0x6FCF97},
};

// Splits the value into its bytes: 0xEA3423 gives red 234, green 52 and blue 35. The colour is
// opaque.
QColor fromRgb(quint32 value)
{
    return QColor::fromRgb(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                           static_cast<int>(value & 0xFF));
}

// Code points in the shipped Material Icons font.
struct SymbolGlyph {
    Symbol symbol;
    char16_t codePoint;
};

// A new Symbol needs an entry here, or glyph() returns an empty string and the icon's place stays
// blank.
constexpr std::array symbolTable = {
    SymbolGlyph{Symbol::help, 0xE8FD},        SymbolGlyph{Symbol::support, 0xEFEF},
    SymbolGlyph{Symbol::supportOutline, 0xEB44}, SymbolGlyph{Symbol::settings, 0xE8B8},
    SymbolGlyph{Symbol::folder, 0xE2C8},      SymbolGlyph{Symbol::clipboard, 0xE14F},
    SymbolGlyph{Symbol::share, 0xE6B8},       SymbolGlyph{Symbol::print, 0xE8AD},
    SymbolGlyph{Symbol::reveal, 0xE8B6},      SymbolGlyph{Symbol::success, 0xE86C},
    SymbolGlyph{Symbol::warning, 0xE002},     SymbolGlyph{Symbol::cancelled, 0xE888},
    SymbolGlyph{Symbol::externalLink, 0xE89E}, SymbolGlyph{Symbol::documentText, 0xEF42},
    SymbolGlyph{Symbol::textViewfinder, 0xE5FA}, SymbolGlyph{Symbol::sparkles, 0xE65F},
};

QFont sized(const QString &family, int pixelSize, QFont::Weight weight)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

// A token missing from the table gives an invalid QColor, so a new Token needs its pair of values
// above.
QColor color(Token token, bool dark)
{
    for (const auto &entry : tokenTable) {
        if (entry.token == token) {
            return fromRgb(dark ? entry.dark : entry.light);
        }
    }
    return {};
}

bool isDarkAppearance()
{
    // Judges by the window colour the application palette has now. Lightness runs from 0 to 255:
    // white gives 255 and counts as light, 0x282A39 gives 48 and counts as dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QColor papier() { return resolve(Token::papier); }
QColor papier2() { return resolve(Token::papier2); }
QColor linie() { return resolve(Token::linie); }
QColor tinte() { return resolve(Token::tinte); }
QColor grau() { return resolve(Token::grau); }
QColor signal() { return resolve(Token::signal); }
QColor signalText() { return resolve(Token::signalText); }
QColor erfolg() { return resolve(Token::erfolg); }

// Drops the list of registered files, so a missing folder or a refused font goes unreported here.
void registerFonts()
{
    registerFonts(ResourceLocator::resourcePath(u"Fonts"));
}

// Returns the paths Qt accepted, in name order; a missing folder gives an empty list. A file Qt
// cannot load is skipped and the others are still tried.
QStringList registerFonts(const QString &fontsFolder)
{
    QStringList registered;
    const QDir folder(fontsFolder);
    if (!folder.exists()) {
        return registered;
    }
    // The extension must be exactly "ttf": QDir's name filters would also take "TTF".
    const QFileInfoList entries = folder.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.suffix() != u"ttf") {
            continue;
        }
        if (QFontDatabase::addApplicationFont(entry.absoluteFilePath()) != -1) {
            registered.append(entry.absoluteFilePath());
        }
    }
    return registered;
}

QFont manrope(int pixelSize, QFont::Weight weight)
{
    return sized(QStringLiteral("Manrope"), pixelSize, weight);
}

QFont mono(int pixelSize, QFont::Weight weight)
{
    return sized(QStringLiteral("JetBrains Mono"), pixelSize, weight);
}

// Starts from the application's font, so the family stays the one set there and just size and
// weight change.
QFont systemFont(int pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QString glyph(Symbol symbol)
{
    for (const auto &entry : symbolTable) {
        if (entry.symbol == symbol) {
            return QString(QChar(entry.codePoint));
        }
    }
    return {};
}

QFont symbolFont(int pixelSize)
{
    QFont font = sized(QStringLiteral("Material Icons"), pixelSize, QFont::Normal);
    // Without merging, Qt does not fetch a missing glyph from another font, which could show an
    // unrelated sign for the same code point.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

// Sets three roles because widgets draw their text with different ones: labels with WindowText,
// text fields with Text, buttons with ButtonText. The other roles keep the widget's present
// colours.
void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

} // namespace HV

// ---------------------------------------------------------------------------------------------

QColor HVButtonStyle::labelColor() const
{
    return prominent ? QColor(Qt::white) : HV::tinte();
}

// A prominent button keeps its colour while pressed; there the lower opacity set in paint() is the
// sole sign of the press.
QColor HVButtonStyle::background(bool pressed) const
{
    if (prominent) {
        return HV::signal();
    }
    return pressed ? HV::linie() : HV::papier2();
}

QColor HVButtonStyle::border() const
{
    // The transparent colour has alpha 0, by which paint() knows to leave the line out.
    return prominent ? QColor(Qt::transparent) : HV::linie();
}

void HVButtonStyle::paint(QPainter &painter, const QRect &rect, bool pressed) const
{
    painter.save();
    painter.setOpacity(pressed ? pressedOpacity : 1.0);
    painter.fillRect(rect, background(pressed));
    if (border().alpha() > 0) {
        // A one-pixel line inside the rectangle, square corners.
        painter.setPen(QPen(border(), 1));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen is centred on its path, so the half-pixel inset makes it cover whole
        // pixels: in a rectangle 100 wide the sides run at 0.5 and 99.5 and fill the first and
        // last column.
        painter.drawRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    painter.restore();
}

HVButton::HVButton(const QString &text, bool prominent, QWidget *parent)
    : QPushButton(text, parent)
{
    m_style.prominent = prominent;
    setFont(HV::manrope(13, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    // In a QDialog an auto-default button could be triggered by Enter; this one has to be made the
    // default explicitly.
    setAutoDefault(false);
    // With a fixed policy the layout gives the button exactly its sizeHint, so that must cover all
    // that paintEvent draws.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void HVButton::setSymbol(HV::Symbol symbol)
{
    m_symbol = symbol;
    // The symbol widens sizeHint, so the layout has to ask again; update() alone would repaint at
    // the old size.
    updateGeometry();
    update();
}

namespace {
constexpr int symbolGap = 6;
}

// Must add up the same parts as paintEvent. With a symbol 15 wide and the gap of 6, the button
// grows by 21, which is how far paintEvent moves the text to the right.
QSize HVButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text());
    if (m_symbol) {
        width += QFontMetrics(HV::symbolFont(15)).horizontalAdvance(HV::glyph(*m_symbol)) + symbolGap;
    }
    const int height = std::max(metrics.height(), m_symbol ? 15 : 0);
    return {width + 2 * HVButtonStyle::horizontalPadding, height + 2 * HVButtonStyle::verticalPadding};
}

void HVButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool pressed = isDown();
    m_style.paint(painter, rect(), pressed);

    // The style's paint restored the painter, opacity included, so it is set again for symbol and
    // text.
    painter.setOpacity(pressed ? HVButtonStyle::pressedOpacity : 1.0);
    painter.setPen(m_style.labelColor());
    QRect content = rect().adjusted(HVButtonStyle::horizontalPadding, HVButtonStyle::verticalPadding,
                                    -HVButtonStyle::horizontalPadding, -HVButtonStyle::verticalPadding);
    if (m_symbol) {
        const QFont symbols = HV::symbolFont(15);
        const int symbolWidth = QFontMetrics(symbols).horizontalAdvance(HV::glyph(*m_symbol));
        painter.setFont(symbols);
        painter.drawText(QRect(content.left(), content.top(), symbolWidth, content.height()), Qt::AlignCenter,
                         HV::glyph(*m_symbol));
        content.setLeft(content.left() + symbolWidth + symbolGap);
    }
    painter.setFont(font());
    painter.drawText(content, Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        painter.setOpacity(1.0);
        painter.setPen(QPen(HV::signal(), 1, Qt::DotLine));
        // Drawn at full opacity even when pressed, and inset by 2.5 so that it falls on whole
        // pixels inside the border. The painter has no brush here, so the label is not painted
        // over.
        painter.drawRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5));
    }
}

// ---------------------------------------------------------------------------------------------

SymbolButton::SymbolButton(HV::Symbol symbol, int pixelSize, std::function<QColor()> color, QWidget *parent)
    : QToolButton(parent)
    , m_symbol(symbol)
    , m_pixelSize(pixelSize)
    , m_color(std::move(color))
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    // Reached with the Tab key; a click does not take the focus from another widget.
    setFocusPolicy(Qt::TabFocus);
}

QSize SymbolButton::sizeHint() const
{
    // Leaves 4 pixels around the symbol: a size of 12 gives a button of 20 by 20.
    const int side = m_pixelSize + 8;
    return {side, side};
}

void SymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor color = m_color();
    if (!isEnabled()) {
        color.setAlphaF(0.4);
    }
    if (isDown()) {
        painter.setOpacity(0.7);
    }
    painter.setPen(color);
    painter.setFont(HV::symbolFont(m_pixelSize));
    painter.drawText(rect(), Qt::AlignCenter, HV::glyph(m_symbol));
}

// ---------------------------------------------------------------------------------------------

TokenPanel::TokenPanel(HV::Token background, QWidget *parent)
    : QWidget(parent)
    , m_background(background)
{
}

void TokenPanel::setBackground(HV::Token background)
{
    m_background = background;
    update();
}

void TokenPanel::setTopLine(std::optional<HV::Token> line)
{
    m_topLine = line;
    update();
}

void TokenPanel::setBottomLine(std::optional<HV::Token> line)
{
    m_bottomLine = line;
    update();
}

// The lines are drawn after the background and inside the panel, in its first and last pixel row,
// so a layout that must not cover them has to leave a pixel free there.
void TokenPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), HV::resolve(m_background));
    if (m_topLine) {
        painter.fillRect(QRect(0, 0, width(), 1), HV::resolve(*m_topLine));
    }
    if (m_bottomLine) {
        painter.fillRect(QRect(0, height() - 1, width(), 1), HV::resolve(*m_bottomLine));
    }
}

// ---------------------------------------------------------------------------------------------

HalvestraMark::HalvestraMark(HV::Token upper, HV::Token lower, QWidget *parent)
    : QWidget(parent)
    , m_upper(upper)
    , m_lower(lower)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void HalvestraMark::setMarkWidth(int width)
{
    // Fixes both sides at the 10 : 7 ratio, so a width of 20 gives a height of 14.
    setFixedSize(width, qRound(width / aspectRatio));
}

void HalvestraMark::setTurned(bool turned)
{
    m_turned = turned;
    update();
}

void HalvestraMark::paint(QPainter &painter, const QRectF &rect, const QColor &upper, const QColor &lower, bool turned)
{
    // Fit a 10 : 7 frame into the rectangle, centred.
    double width = rect.width();
    double height = width / aspectRatio;
    // The full width is tried first and the height limits it if needed: in a rectangle of 100 by
    // 35 the height would be 70, so it becomes 35 and the width 50, with a unit of 5 and 25 left
    // free on either side.
    if (height > rect.height()) {
        height = rect.height();
        width = height * aspectRatio;
    }
    const QRectF frame(rect.center().x() - width / 2, rect.center().y() - height / 2, width, height);
    const double unit = width / 10.0;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (turned) {
        // Turns the drawing about the frame's centre. It has to come before the move and scaling
        // below, because the centre is given in the rectangle's coordinates, not in units.
        painter.translate(frame.center());
        painter.rotate(180);
        painter.translate(-frame.center());
    }
    painter.translate(frame.topLeft());
    painter.scale(unit, unit);

    // Upper half: a page whose top right corner is folded away. Lower half: a shorter line,
    // set flush left, as the first words of the converted text.
    QPainterPath page;
    page.moveTo(0, 0);
    page.lineTo(7.4, 0);
    page.lineTo(10, 2.6);
    page.lineTo(10, 3.9);
    page.lineTo(0, 3.9);
    page.closeSubpath();
    painter.setBrush(upper);
    painter.drawPath(page);

    painter.setBrush(lower);
    // Starts 0.8 units below the page and ends at 4.7 + 2.3 = 7, the full height of the frame.
    painter.drawRect(QRectF(0, 4.7, 6.4, 2.3));
    painter.restore();
}

void HalvestraMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), HV::resolve(m_upper), HV::resolve(m_lower), m_turned);
}

// ---------------------------------------------------------------------------------------------

namespace {

// The bubble of a help hint. As a Qt::Popup it closes on a click outside, and WA_DeleteOnClose
// then destroys it, which is how HelpHint learns of that end.
class HintPopup final : public QFrame
{
public:
    HintPopup(const QString &text, QWidget *parent)
        : QFrame(parent, Qt::Popup)
    {
        setObjectName(QStringLiteral("helpHintPopup"));
        setAttribute(Qt::WA_DeleteOnClose);
        setFrameShape(QFrame::Box);
        // The padding is counted from the outer edge, the frame's line included.
        const int padding = HelpHint::popupPadding - frameWidth();
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(padding, padding, padding, padding);
        auto *label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("helpHintTextLabel"));
        label->setFont(HV::manrope(12));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The height of wrapped text depends on its width, so the width is fixed and the layout's
        // fixed size follows from it.
        label->setFixedWidth(HelpHint::popupTextWidth);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        layout->addWidget(label);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, HV::papier());
        palette.setColor(QPalette::WindowText, HV::tinte());
        palette.setColor(QPalette::Mid, HV::linie());
        setPalette(palette);
        setAutoFillBackground(true);
    }
};

} // namespace

HelpHint::HelpHint(const QString &text, QWidget *parent)
    : SymbolButton(HV::Symbol::help, 12, [] { return HV::grau(); }, parent)
    , m_text(text)
{
    setObjectName(QStringLiteral("helpHintButton"));
    setToolTip(text);
    connect(this, &QToolButton::clicked, this, [this] { setShown(!m_shown); });
}

HelpHint::~HelpHint()
{
    // The popup is our child; it must not report its end to a hint that is going away.
    if (m_popup) {
        disconnect(m_popup, nullptr, this, nullptr);
        delete m_popup;
    }
}

// The popup ends in two ways. Called with false, this closes it and reports the change. If the
// user dismisses it, its destruction clears m_popup and calls back here, which then just lowers
// the flag and reports.
void HelpHint::setShown(bool shown)
{
    if (shown == m_shown) {
        return;
    }
    // Set before the popup is touched: when a popup closed below is destroyed later, its callback
    // finds the flag already lowered and shownChanged is not emitted twice.
    m_shown = shown;
    if (shown) {
        m_popup = new HintPopup(m_text, this);
        connect(m_popup, &QObject::destroyed, this, [this] {
            m_popup = nullptr;
            setShown(false);
        });
        // The size must be settled before the move, which centres the popup by its width: one 200
        // wide starts 100 to the left of the button's middle.
        m_popup->adjustSize();
        // Below the button, its arrow (here: its top edge) on the button's bottom edge.
        const QPoint below = mapToGlobal(QPoint(width() / 2, height()));
        m_popup->move(below.x() - m_popup->width() / 2, below.y());
        m_popup->show();
    } else if (m_popup) {
        QFrame *popup = std::exchange(m_popup, nullptr);
        popup->close();
    }
    Q_EMIT shownChanged(m_shown);
}

HintHeader::HintHeader(const QString &title, const QString &hint, QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
    , m_hint(new HelpHint(hint, this))
{
    setObjectName(QStringLiteral("hintHeader"));
    m_title->setObjectName(QStringLiteral("hintHeaderTitleLabel"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_title, 0, Qt::AlignVCenter);
    layout->addWidget(m_hint, 0, Qt::AlignVCenter);
    // Takes up the spare width, so the hint stays next to the title instead of drifting to the
    // right.
    layout->addStretch();
}
