/*
 * Loads the picture of one icon choice once, at construction, and paints it under a rounded clip
 * with a selection border and a caption. The size hint and the painting use the same caption font
 * and spacing constants, so a change to one must be carried into the other. The selection is a
 * flag set from outside; a click does not change it here.
 */
#include "AppIconOptionButton.h"

#include "Engine/ResourceLocator.h"
#include "HalvestraTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QFont captionFont()
{
    return HV::manrope(11);
}

} // namespace

AppIconOptionButton::AppIconOptionButton(AppIconChoice choice, bool isSelected, QWidget *parent)
    : QAbstractButton(parent)
    , m_choice(choice)
    , m_selected(isSelected)
    , m_image(iconImage(choice))
{
    // The button's text is the source for the tooltip, the size hint and the painted caption, so
    // it is set first.
    setText(label(choice));
    setToolTip(text());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AppIconOptionButton::setSelected(bool selected)
{
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

std::optional<QPixmap> AppIconOptionButton::iconImage(AppIconChoice choice)
{
    const QString file = choice == AppIconChoice::dark ? QStringLiteral("AppIcon-Dark.png")
                                                       : QStringLiteral("AppIcon-Light.png");
    QPixmap image;
    if (!image.load(ResourceLocator::resourcePath(file))) {
        // A missing file and an undecodable one both end here, and paintEvent() then draws the
        // generic picture.
        return std::nullopt;
    }
    return image;
}

QSize AppIconOptionButton::sizeHint() const
{
    const QFontMetrics metrics(captionFont());
    // A caption 80 wide and 15 high gives 80 by 85: the wider of 64 and 80, and 64 + 6 + 15.
    return {std::max(imageSide, metrics.horizontalAdvance(text())), imageSide + labelSpacing + metrics.height()};
}

void AppIconOptionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (isDown()) {
        painter.setOpacity(0.85);
    }

    const QRectF frame((width() - imageSide) / 2.0, 0, imageSide, imageSide);
    QPainterPath rounded;
    rounded.addRoundedRect(frame, cornerRadius, cornerRadius);
    // The clip has to end before the caption is drawn, which lies below the frame and would be cut
    // away. The pressed opacity was set before save(), so it still holds after restore().
    painter.save();
    painter.setClipPath(rounded);
    if (m_image) {
        painter.drawPixmap(frame.toRect(), *m_image);
    } else {
        paintFallback(painter, frame);
    }
    painter.restore();

    if (m_selected) {
        // The border lies inside the rounded frame.
        const double inset = borderWidth / 2.0;
        // A pen is centred on its path. Moving the path in by half the width, 1.5, and reducing
        // the radius from 14 to 12.5 keeps the stroke's outer edge on the frame.
        QPainterPath border;
        border.addRoundedRect(frame.adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);
        painter.setPen(QPen(palette().color(QPalette::Highlight), borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(border);
    }

    painter.setFont(captionFont());
    painter.setPen(m_selected ? HV::tinte() : HV::grau());
    const QRect labelRect(0, imageSide + labelSpacing, width(), height() - imageSide - labelSpacing);
    painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop, text());
}

// A generic application picture: a window with a title bar on a plain tile.
void AppIconOptionButton::paintFallback(QPainter &painter, const QRectF &frame) const
{
    painter.fillRect(frame, HV::papier());
    const QRectF window = frame.adjusted(14, 16, -14, -16);
    painter.setPen(QPen(HV::grau(), 2.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(window, 4, 4);
    painter.drawLine(QPointF(window.left(), window.top() + 9), QPointF(window.right(), window.top() + 9));
}
