/*
 * Implements the shared building blocks of the settings tabs: coloured labels, sections, two kinds
 * of picker and a switch. Both pickers carry the stored text with each option, as item data in the
 * pop-up and as a member of each segment, so callers deal in stored texts and not in positions.
 * Their chosen signal comes from user actions alone, while setSelectedRaw changes the display
 * silently. The segments and the switch are painted by hand and keep their size calculations in
 * step with what they draw.
 */
#include "SettingsForm.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QFont headerFont()
{
    return HV::manrope(13, QFont::DemiBold);
}

// One segment of a SegmentedPicker: filled with the accent while selected.
class Segment final : public QAbstractButton
{
public:
    Segment(const PickerOption &option, QWidget *parent)
        : QAbstractButton(parent)
        , m_raw(option.raw)
    {
        setText(option.label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    const QString &raw() const { return m_raw; }

    // Leaves 12 pixels on each side of the text, so a label 40 pixels wide asks for 64 by 26.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 24, 26};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            painter.fillRect(rect(), HV::signal());
            painter.setPen(Qt::white);
        } else {
            painter.fillRect(rect(), isDown() ? HV::linie() : HV::papier());
            painter.setPen(HV::tinte());
        }
        painter.setFont(font());
        // Text that does not fit is cut with an ellipsis. The 12 pixels taken off the width match
        // the 6 pixel inset on both sides, so a segment 60 pixels wide has 48 for its text.
        painter.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignCenter,
                         QFontMetrics(font()).elidedText(text(), Qt::ElideRight, width() - 12));
    }

private:
    QString m_raw;
};

} // namespace

TokenLabel::TokenLabel(const QString &text, HV::Token color, QWidget *parent)
    : QLabel(text, parent)
    , m_color(color)
{
    HV::setTextColor(this, HV::resolve(m_color));
}

void TokenLabel::setColorToken(HV::Token color)
{
    m_color = color;
    HV::setTextColor(this, HV::resolve(m_color));
}

void TokenLabel::changeEvent(QEvent *event)
{
    // Our own palette change below arrives as PaletteChange as well; only the application's
    // means the appearance changed.
    if (event->type() == QEvent::ApplicationPaletteChange) {
        HV::setTextColor(this, HV::resolve(m_color));
    }
    QLabel::changeEvent(event);
}

SettingsForm::SettingsForm(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(sectionSpacing);
    m_layout->setAlignment(Qt::AlignTop);
    // The vertical Maximum policy keeps a form from growing past its size hint, so spare height in
    // the page does not spread its sections apart.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

// The section widget belongs to the form and takes over the header, which is why headers can be
// created without a parent. Without a header the returned layout starts out empty.
QVBoxLayout *SettingsForm::addSection(QWidget *header)
{
    auto *section = new QWidget(this);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(rowSpacing);
    if (header) {
        header->setParent(section);
        layout->addWidget(header);
    }
    m_layout->addWidget(section);
    return layout;
}

QLabel *SettingsForm::sectionTitle(const QString &text, QWidget *parent)
{
    auto *label = new TokenLabel(text, HV::Token::tinte, parent);
    label->setFont(headerFont());
    label->setWordWrap(true);
    return label;
}

HintHeader *SettingsForm::hintHeader(const QString &title, const QString &hint, QWidget *parent)
{
    auto *header = new HintHeader(title, hint, parent);
    header->titleLabel()->setFont(headerFont());
    return header;
}

TokenLabel *SettingsForm::caption(const QString &text, QWidget *parent)
{
    auto *label = new TokenLabel(text, HV::Token::grau, parent);
    label->setFont(HV::manrope(11));
    label->setWordWrap(true);
    return label;
}

PopupPicker::PopupPicker(const QList<PickerOption> &options, const QString &accessibleLabel, QWidget *parent)
    : QComboBox(parent)
{
    setAccessibleName(accessibleLabel);
    for (const PickerOption &option : options) {
        // The stored text travels as the item's user data, where setSelectedRaw searches for it
        // and activated reads it back.
        addItem(option.label, option.raw);
    }
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Only the user's choices are reported, not the selection made while building.
    connect(this, &QComboBox::activated, this, [this](int index) { Q_EMIT chosen(itemData(index).toString()); });
}

void PopupPicker::setSelectedRaw(const QString &raw)
{
    // findData gives -1 when nothing matches, and index -1 clears the selection of a combo box.
    setCurrentIndex(findData(raw));
}

QString PopupPicker::selectedRaw() const
{
    return currentIndex() < 0 ? QString() : currentData().toString();
}

SegmentedPicker::SegmentedPicker(const QList<PickerOption> &options, const QString &accessibleLabel, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    setAccessibleName(accessibleLabel);
    auto *layout = new QHBoxLayout(this);
    // One pixel of margin and spacing leaves the strips uncovered that paintEvent fills. Three
    // segments, for example, get two outer edges and two dividers.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    for (const PickerOption &option : options) {
        auto *segment = new Segment(option, this);
        // Only Segment objects enter the group and the list, which is what makes the static casts
        // in this class valid.
        m_group->addButton(segment);
        m_segments.append(segment);
        layout->addWidget(segment);
    }
    m_group->setExclusive(true);
    // buttonClicked reports clicks but not setChecked. A click on the segment already selected is
    // reported too, so chosen can repeat the current value.
    connect(m_group, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton *button) { Q_EMIT chosen(static_cast<Segment *>(button)->raw()); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAutoFillBackground(false);
}

void SegmentedPicker::paintEvent(QPaintEvent *)
{
    // Shows through the gaps between the segments as their frame and dividers.
    QPainter painter(this);
    painter.fillRect(rect(), HV::linie());
}

// A text that matches no segment clears the selection, and selectedRaw then returns an empty
// string.
void SegmentedPicker::setSelectedRaw(const QString &raw)
{
    QAbstractButton *selected = segment(raw);
    if (selected) {
        selected->setChecked(true);
        return;
    }
    // An exclusive group cannot show no selection; lift the rule while clearing.
    m_group->setExclusive(false);
    for (QAbstractButton *button : std::as_const(m_segments)) {
        button->setChecked(false);
    }
    m_group->setExclusive(true);
}

QString SegmentedPicker::selectedRaw() const
{
    const auto *checked = static_cast<const Segment *>(m_group->checkedButton());
    return checked ? checked->raw() : QString();
}

QAbstractButton *SegmentedPicker::segment(const QString &raw) const
{
    for (QAbstractButton *button : m_segments) {
        if (static_cast<Segment *>(button)->raw() == raw) {
            return button;
        }
    }
    return nullptr;
}

SwitchToggle::SwitchToggle(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag in the size policy, layouts would not ask heightForWidth, and wrapped text
    // would not get the extra height it needs.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Gives the text the width left of the gap and track: at 200 pixels that is 200 - 32 - 12 = 156.
// The height of 10000 only leaves room for wrapping. The result is never narrower than one pixel
// nor lower than the track.
QRect SwitchToggle::textRect(int width) const
{
    const int textWidth = std::max(1, width - trackWidth - gap);
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, text());
    return {0, 0, textWidth, std::max(bounds.height(), trackHeight)};
}

// Asks for the whole text on one line, so a text 100 pixels wide gives 144. The 4 added to the
// height are 2 pixels above and 2 below, which paintEvent relies on when it moves the text down by
// 2.
QSize SwitchToggle::sizeHint() const
{
    const int textWidth = fontMetrics().horizontalAdvance(text());
    return {textWidth + gap + trackWidth, std::max(fontMetrics().height(), trackHeight) + 4};
}

QSize SwitchToggle::minimumSizeHint() const
{
    return {trackWidth + gap + 40, trackHeight + 4};
}

int SwitchToggle::heightForWidth(int width) const
{
    return textRect(width).height() + 4;
}

// The entire widget reacts to a click, including the gap and the track, since the style's own
// check box areas do not match what is drawn here.
bool SwitchToggle::hitButton(const QPoint &position) const
{
    return rect().contains(position);
}

void SwitchToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect text = textRect(width()).translated(0, 2);
    painter.setPen(HV::tinte());
    painter.setFont(font());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, QCheckBox::text());

    // The track sits at the right edge, centred in the full height even when the text wraps over
    // several lines.
    const QRectF track(width() - trackWidth, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
    // Set after the text is drawn, so a disabled switch fades only its track and knob.
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    painter.fillPath(trackPath, isChecked() ? HV::signal() : HV::linie());
    const double knob = trackHeight - 4;
    // The knob is 18 - 4 = 14 pixels wide and keeps 2 pixels from the track's edge. In a switch
    // 200 pixels wide the track starts at 168, so the knob's left side is at 170 when off and at
    // 184 when on.
    const double knobX = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(knobX, track.top() + 2, knob, knob));
}
