/*
 * Draws the field where files are dropped and turns Qt's drag events into two signals. An entering
 * drag that carries at least one local file is accepted and sets the targeted flag, which
 * paintEvent reads to choose fill and line colour. Leaving or dropping clears the flag, and a drop
 * then hands its addresses on through dropped(). The widget opens no files itself.
 */
#include "DropZone.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

DropZone::DropZone(QWidget *parent)
    : QWidget(parent)
    , m_mark(new HalvestraMark(HV::Token::tinte, HV::Token::signal, this))
    , m_title(new QLabel(this))
    , m_subtitle(new QLabel(this))
{
    setObjectName(QStringLiteral("dropZone"));
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_mark->setObjectName(QStringLiteral("dropZoneMark"));
    m_mark->setMarkWidth(34);
    m_title->setObjectName(QStringLiteral("dropZoneTitleLabel"));
    m_title->setFont(HV::manrope(15, QFont::Bold));
    m_title->setAlignment(Qt::AlignCenter);
    m_subtitle->setObjectName(QStringLiteral("dropZoneSubtitleLabel"));
    m_subtitle->setFont(HV::mono(11));
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(10);
    layout->addStretch();
    layout->addWidget(m_mark, 0, Qt::AlignHCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    layout->addStretch();
    restyle();
}

void DropZone::setTexts(const QString &title, const QString &subtitle)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
}

void DropZone::restyle()
{
    // Only the labels store a colour; paintEvent asks for its own at each paint.
    HV::setTextColor(m_title, HV::tinte());
    HV::setTextColor(m_subtitle, HV::grau());
}

void DropZone::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_targeted) {
        QColor fill = HV::signal();
        fill.setAlphaF(0.06);
        // The accent is only 6 % opaque, so it needs this opaque ground beneath it.
        painter.fillRect(rect(), HV::papier());
        painter.fillRect(rect(), fill);
    } else {
        painter.fillRect(rect(), HV::papier2());
    }
    // A dashed line inside the edge: 1.5 wide, 6 on and 4 off from phase 0, butt caps, miter joins.
    QPen pen(m_targeted ? HV::signal() : HV::linie(), 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt counts dash lengths in pen widths, hence the division: 6 / 1.5 = 4 widths on and 4 / 1.5
    // ≈ 2.67 off.
    pen.setDashPattern({6 / 1.5, 4 / 1.5});
    pen.setDashOffset(0);
    pen.setMiterLimit(10);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    // Inset by half the pen width, so the stroke's outer edge meets the widget's edge and is not
    // clipped.
    painter.drawRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
}

namespace {

bool carriesFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls()) {
        return false;
    }
    const QList<QUrl> urls = data->urls();
    // One local file is enough, so a mixed drop also passes its other addresses on to the receiver
    // of dropped().
    return std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); });
}

} // namespace

void DropZone::dragEnterEvent(QDragEnterEvent *event)
{
    if (carriesFiles(event->mimeData())) {
        event->acceptProposedAction();
        setTargeted(true);
    }
}

void DropZone::dragLeaveEvent(QDragLeaveEvent *event)
{
    setTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void DropZone::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so the highlight must be cleared here, before the
    // early return.
    setTargeted(false);
    if (!carriesFiles(event->mimeData())) {
        return;
    }
    event->acceptProposedAction();
    Q_EMIT dropped(event->mimeData()->urls());
}

void DropZone::setTargeted(bool targeted)
{
    if (targeted == m_targeted) {
        return;
    }
    m_targeted = targeted;
    update();
    Q_EMIT targetedChanged(targeted);
}
