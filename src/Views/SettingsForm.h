#pragma once

#include "HalvestraTheme.h"
#include "Models/SettingsEnums.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QVBoxLayout;

// The pieces every settings tab is made of: a form of titled sections, pop-up and segmented
// pickers, switches and captions. Controls show the stored value they are built with and report
// the user's choice at once; the tabs write it into the settings.

// One choice of a picker: the text that is stored and the text that is shown.
struct PickerOption {
    QString raw;
    QString label;
};

// Every case of a settings enumeration in declaration order, shown by its label or by the text
// that `shown` gives.
template <typename E, typename Text>
QList<PickerOption> enumOptions(Text shown)
{
    QList<PickerOption> options;
    for (const E value : Enums::allCases<E>()) {
        options.append({Enums::rawValue(value), shown(value)});
    }
    return options;
}

template <typename E>
QList<PickerOption> enumOptions()
{
    return enumOptions<E>([](E value) { return label(value); });
}

// A label drawn in one colour token, which follows every change of the appearance.
class TokenLabel : public QLabel
{
    Q_OBJECT

public:
    TokenLabel(const QString &text, HV::Token color, QWidget *parent = nullptr);

    void setColorToken(HV::Token color);
    HV::Token colorToken() const { return m_color; }

protected:
    void changeEvent(QEvent *event) override;

private:
    HV::Token m_color;
};

// A column of sections, stretched to the full width and aligned to the top.
class SettingsForm : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsForm(QWidget *parent = nullptr);

    // A new section below the others, under `header` when one is given (a plain title or a
    // HintHeader). Its controls go into the returned layout.
    QVBoxLayout *addSection(QWidget *header = nullptr);

    // A plain section title.
    static QLabel *sectionTitle(const QString &text, QWidget *parent = nullptr);
    // A section title with its help hint, in the same font as a plain one.
    static HintHeader *hintHeader(const QString &title, const QString &hint, QWidget *parent = nullptr);
    // A small explanation in the secondary colour, wrapped to the width of the form.
    static TokenLabel *caption(const QString &text, QWidget *parent = nullptr);

    static constexpr int sectionSpacing = 18;
    static constexpr int rowSpacing = 8;

private:
    QVBoxLayout *m_layout;
};

// A pop-up picker. Its label is not shown; `accessibleLabel` names it for assistive tools.
class PopupPicker : public QComboBox
{
    Q_OBJECT

public:
    PopupPicker(const QList<PickerOption> &options, const QString &accessibleLabel, QWidget *parent = nullptr);

    // Shows the option stored as `raw`; a text that names no option shows none.
    void setSelectedRaw(const QString &raw);
    QString selectedRaw() const;

Q_SIGNALS:
    // The user chose the option stored as `raw`.
    void chosen(const QString &raw);
};

// A row of exclusive segments, one per option, sharing the width equally.
class SegmentedPicker : public QWidget
{
    Q_OBJECT

public:
    SegmentedPicker(const QList<PickerOption> &options, const QString &accessibleLabel, QWidget *parent = nullptr);

    void setSelectedRaw(const QString &raw);
    QString selectedRaw() const;
    // The segment of the option stored as `raw`; null for none.
    QAbstractButton *segment(const QString &raw) const;

Q_SIGNALS:
    void chosen(const QString &raw);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QButtonGroup *m_group;
    QList<QAbstractButton *> m_segments;
};

// An on/off switch with its text on the left, drawn as a sliding knob in a track.
class SwitchToggle : public QCheckBox
{
    Q_OBJECT

public:
    explicit SwitchToggle(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;

private:
    QRect textRect(int width) const;

    static constexpr int trackWidth = 32;
    static constexpr int trackHeight = 18;
    static constexpr int gap = 12;
};
