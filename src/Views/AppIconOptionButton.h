#pragma once

#include "Models/SettingsEnums.h"

#include <QAbstractButton>
#include <QPixmap>

#include <optional>

// The preview of one application icon in the general tab: the picture, framed in the accent
// while it is the chosen icon, and its name below.
class AppIconOptionButton final : public QAbstractButton
{
    Q_OBJECT

public:
    AppIconOptionButton(AppIconChoice choice, bool isSelected, QWidget *parent = nullptr);

    AppIconChoice choice() const { return m_choice; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // Whether the icon file was missing or unreadable, so the generic picture is shown.
    bool showsFallbackPicture() const { return !m_image.has_value(); }

    // The icon file of `choice` from the resources, if it exists and reads as an image.
    static std::optional<QPixmap> iconImage(AppIconChoice choice);

    QSize sizeHint() const override;

    static constexpr int imageSide = 64;
    static constexpr int cornerRadius = 14;
    static constexpr int borderWidth = 3;
    static constexpr int labelSpacing = 6;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintFallback(QPainter &painter, const QRectF &frame) const;

    AppIconChoice m_choice;
    bool m_selected;
    std::optional<QPixmap> m_image;
};
