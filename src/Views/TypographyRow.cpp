/*
 * Edits one TextStyleSetting through a family picker, two size arrows and a bold box. A user's
 * edit copies m_style, changes one field and goes through change(), which keeps the copy,
 * refreshes the controls and emits styleChanged. setStyle() does the same without the signal, so
 * an owner can push a style in without hearing it back. The row's label is separate from this:
 * fitLabel() shrinks and cuts it again whenever the row's font changes.
 */
#include "TypographyRow.h"

#include "HalvestraTheme.h"
#include "Models/LocalizationManager.h"
#include "SettingsForm.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QToolButton *stepButton(Qt::ArrowType arrow, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    // Holding an arrow down repeats clicked, and each repeat runs stepSize() once more.
    button->setAutoRepeat(true);
    button->setFixedSize(16, 11);
    return button;
}

} // namespace

TypographyRow::TypographyRow(const QString &label, const TextStyleSetting &style, const QStringList &families,
                             QWidget *parent)
    : QWidget(parent)
    , m_labelText(label)
    , m_style(style)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    m_label = new TokenLabel(QString(), HV::Token::tinte, this);
    m_label->setObjectName(QStringLiteral("styleLabel"));
    m_label->setFixedWidth(labelWidth);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_label);

    QList<PickerOption> options;
    options.reserve(families.size());
    for (const QString &family : families) {
        options.append({family, family});
    }
    m_family = new PopupPicker(options, QString(), this);
    m_family->setObjectName(QStringLiteral("fontFamilyPicker"));
    // The width is fixed; measuring hundreds of family names for a size hint would be wasted.
    m_family->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_family->setFixedWidth(pickerWidth);
    connect(m_family, &PopupPicker::chosen, this, [this](const QString &family) {
        TextStyleSetting changed = m_style;
        changed.fontName = family;
        change(changed);
    });
    layout->addWidget(m_family);

    // The stepper: the size, then the two arrows stacked as one control.
    auto *stepper = new QWidget(this);
    stepper->setObjectName(QStringLiteral("fontSizeStepper"));
    auto *stepperLayout = new QHBoxLayout(stepper);
    stepperLayout->setContentsMargins(0, 0, 0, 0);
    stepperLayout->setSpacing(4);
    m_size = new TokenLabel(QString(), HV::Token::tinte, stepper);
    m_size->setObjectName(QStringLiteral("fontSizeLabel"));
    m_size->setFixedWidth(sizeLabelWidth);
    m_size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stepperLayout->addWidget(m_size);
    auto *arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    m_larger = stepButton(Qt::UpArrow, QStringLiteral("fontSizeUpButton"), stepper);
    m_smaller = stepButton(Qt::DownArrow, QStringLiteral("fontSizeDownButton"), stepper);
    arrows->addWidget(m_larger);
    arrows->addWidget(m_smaller);
    stepperLayout->addLayout(arrows);
    connect(m_larger, &QToolButton::clicked, this, [this] { stepSize(1); });
    connect(m_smaller, &QToolButton::clicked, this, [this] { stepSize(-1); });
    layout->addWidget(stepper);

    m_bold = new QCheckBox(LocalizationManager::shared().t(L::font_bold_label), this);
    m_bold->setObjectName(QStringLiteral("boldCheckBox"));
    connect(m_bold, &QCheckBox::toggled, this, [this](bool bold) {
        TextStyleSetting changed = m_style;
        changed.bold = bold;
        change(changed);
    });
    layout->addWidget(m_bold);
    layout->addStretch();

    fitLabel();
    display(m_style);
}

QString TypographyRow::sizeText(double size)
{
    // A size of 12.5 reads "12 pt"; the fraction is hidden here but stays in the style.
    return QStringLiteral("%1 pt").arg(static_cast<long long>(std::trunc(size)));
}

void TypographyRow::setStyle(const TextStyleSetting &style)
{
    m_style = style;
    display(style);
}

void TypographyRow::change(const TextStyleSetting &style)
{
    // Stored before the signal goes out, so a receiver that calls style() gets the new value.
    m_style = style;
    display(style);
    Q_EMIT styleChanged(style);
}

void TypographyRow::display(const TextStyleSetting &style)
{
    // A family that is not installed matches no entry: the picker then names it greyed out and
    // offers only the installed ones; the stored name stays until another is picked.
    m_family->setSelectedRaw(style.fontName);
    m_family->setPlaceholderText(style.fontName);
    m_size->setText(sizeText(style.fontSize));
    m_larger->setEnabled(style.fontSize < maximumSize);
    m_smaller->setEnabled(style.fontSize > minimumSize);
    // setChecked() emits toggled when the value changes, and that leads to change(). Without the
    // blocker, setStyle() would report a style that nobody edited here.
    const QSignalBlocker blocker(m_bold);
    m_bold->setChecked(style.bold);
}

void TypographyRow::stepSize(double step)
{
    // Steps of a whole point keep a stored fraction; the range bounds every step.
    TextStyleSetting changed = m_style;
    // A step up from 12.5 gives 13.5; from 47.5 it would give 48.5 and stops at 48.
    changed.fontSize = std::clamp(m_style.fontSize + step, minimumSize, maximumSize);
    // A stored size may lie outside the range. Stepping 60 up would be clamped to 48 and so make
    // the text smaller; that step is dropped. Stepping 60 down does go to 48.
    if (step > 0 ? m_style.fontSize >= maximumSize : m_style.fontSize <= minimumSize) {
        return;
    }
    change(changed);
}

void TypographyRow::changeEvent(QEvent *event)
{
    // The label's size depends on the font the row gets from the sheet.
    if (event->type() == QEvent::FontChange) {
        // This sets the font of the label, not of the row, so it does not bring the event back to
        // the row.
        fitLabel();
    }
    QWidget::changeEvent(event);
}

void TypographyRow::fitLabel()
{
    // Each run starts from the row's own font and the full text, so repeated runs do not shrink
    // the label further.
    QFont labelFont = font();
    // pointSizeF() is -1 for a font sized in pixels; the scaling then works on the pixel size.
    const double full = labelFont.pointSizeF() > 0 ? labelFont.pointSizeF() : labelFont.pixelSize();
    const bool inPoints = labelFont.pointSizeF() > 0;
    const int width = QFontMetrics(labelFont).horizontalAdvance(m_labelText);
    if (width > labelWidth) {
        // With the limit of 110, a text 125 wide gets 110 / 125 = 0.88 of its size. One 200 wide
        // would need 0.55, is held at 0.8 and gets cut at the end.
        const double scaled = std::max(minimumLabelScale, double(labelWidth) / width) * full;
        if (inPoints) {
            labelFont.setPointSizeF(scaled);
        } else {
            labelFont.setPixelSize(int(std::floor(scaled)));
        }
    }
    m_label->setFont(labelFont);
    m_label->setText(QFontMetrics(labelFont).elidedText(m_labelText, Qt::ElideRight, labelWidth));
}
