#pragma once

#include "Models/TypographySettings.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class PopupPicker;
class QCheckBox;
class QLabel;
class QToolButton;

// The editor of one text style: its label, a font family picker, a stepper for the size in
// whole-point steps from 6 to 48 and a bold check box. It shows the style it is given and hands
// every change back as the whole changed style.
class TypographyRow final : public QWidget
{
    Q_OBJECT

public:
    TypographyRow(const QString &label, const TextStyleSetting &style, const QStringList &families,
                  QWidget *parent = nullptr);

    QString label() const { return m_labelText; }
    TextStyleSetting style() const { return m_style; }
    // Shows `style` without reporting it.
    void setStyle(const TextStyleSetting &style);

    // The size as the stepper shows it: the whole points, the fraction cut off, and " pt".
    static QString sizeText(double size);

    static constexpr int labelWidth = 110;
    static constexpr int pickerWidth = 150;
    static constexpr int sizeLabelWidth = 38;
    static constexpr double minimumSize = 6;
    static constexpr double maximumSize = 48;
    // The label shrinks to this share of its size before it is cut.
    static constexpr double minimumLabelScale = 0.8;

Q_SIGNALS:
    void styleChanged(const TextStyleSetting &style);

protected:
    void changeEvent(QEvent *event) override;

private:
    void change(const TextStyleSetting &style);
    void display(const TextStyleSetting &style);
    void stepSize(double step);
    void fitLabel();

    QString m_labelText;
    TextStyleSetting m_style;
    QLabel *m_label;
    PopupPicker *m_family;
    QLabel *m_size;
    QToolButton *m_larger;
    QToolButton *m_smaller;
    QCheckBox *m_bold;
};
