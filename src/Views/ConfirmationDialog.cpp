/*
 * Builds a question from two labels and a column of self-painted buttons, each of which ends the
 * dialog with its own result. The constructor measures the answers while adding them and fixes the
 * label widths only afterwards, since the layout takes the dialog's size from them. restyle() sets
 * the colours at the end of construction and again when the application's look changes.
 */
#include "ConfirmationDialog.h"

#include "HalvestraTheme.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One answer: the house button look across the dialog's width, its text centred.
class AnswerButton final : public QPushButton
{
public:
    AnswerButton(const QString &text, bool prominent, QWidget *parent)
        : QPushButton(text, parent)
    {
        m_style.prominent = prominent;
        setFont(HV::manrope(13, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Measured from the text and the house padding, not the style's metrics, because paintEvent()
    // draws with exactly these; the constructor also uses it to find the dialog's width.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 2 * HVButtonStyle::horizontalPadding,
                metrics.height() + 2 * HVButtonStyle::verticalPadding};
    }
    // Equal to the size hint, so a layout cannot squeeze the button below its text.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_style.paint(painter, rect(), isDown());
        painter.setOpacity(isDown() ? HVButtonStyle::pressedOpacity : 1.0);
        painter.setPen(m_style.labelColor());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus()) {
            // The focus frame is drawn at full strength even while the pressed button is faded.
            painter.setOpacity(1.0);
            painter.setPen(QPen(HV::signal(), 1, Qt::DotLine));
            // The half pixel puts the one-pixel line on pixel centres, so antialiasing does not
            // blur it over two rows.
            painter.drawRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5));
        }
    }

private:
    HVButtonStyle m_style;
};

} // namespace

ConfirmationDialog::ConfirmationDialog(const QString &title, const QString &message, const QList<Answer> &answers,
                                       const QString &cancelText, const QString &cancelObjectName, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
    , m_title(new QLabel(title, this))
    , m_message(new QLabel(message, this))
{
    setWindowTitle(title);
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(6);

    m_title->setObjectName(QStringLiteral("confirmationTitleLabel"));
    m_title->setFont(HV::manrope(14, QFont::Bold));
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    column->addWidget(m_title);

    m_message->setObjectName(QStringLiteral("confirmationMessageLabel"));
    m_message->setFont(HV::manrope(12));
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    column->addSpacing(10);

    // The first answer is the one the dialog proposes; Return picks it.
    int contentWidth = dialogWidth - 40;
    for (qsizetype index = 0; index < answers.size(); ++index) {
        auto *button = new AnswerButton(answers.at(index).text, index == 0, this);
        button->setObjectName(answers.at(index).objectName);
        // Return presses the answer that has the focus, the first one at the start.
        button->setAutoDefault(true);
        button->setDefault(index == 0);
        // QDialog reserves 0 for rejection, so index 0 becomes 1 and index 2 becomes 3. The lambda
        // keeps its own copy, as the loop is long over at the click.
        const int code = static_cast<int>(index) + 1;
        connect(button, &QPushButton::clicked, this, [this, code] { done(code); });
        column->addWidget(button);
        // The width starts at 340 less the two margins of 20, which is 300. An answer needing 360
        // raises it to 360 and the dialog to 400.
        contentWidth = std::max(contentWidth, button->sizeHint().width());
    }
    auto *cancel = new AnswerButton(cancelText, false, this);
    cancel->setObjectName(cancelObjectName);
    // Return on a focused Cancel presses Cancel and not the proposed answer.
    cancel->setAutoDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(cancel);

    // As wide as the widest answer needs, never narrower than the usual width; the texts wrap.
    m_title->setFixedWidth(contentWidth);
    m_message->setFixedWidth(contentWidth);
    // The dialog follows its layout's size hint and cannot be resized by hand, so a longer text
    // from setMessage() makes it taller.
    column->setSizeConstraint(QLayout::SetFixedSize);
    restyle();
}

QString ConfirmationDialog::title() const
{
    return m_title->text();
}

QString ConfirmationDialog::message() const
{
    return m_message->text();
}

void ConfirmationDialog::setMessage(const QString &message)
{
    m_message->setText(message);
}

void ConfirmationDialog::restyle()
{
    // A copy of the current palette is changed, which keeps the other roles as they are.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, HV::papier());
    setPalette(palette);
    HV::setTextColor(m_title, HV::tinte());
    HV::setTextColor(m_message, HV::grau());
}

void ConfirmationDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // PaletteChange is left out on purpose: the setPalette() in restyle() sends that event to the
    // dialog itself and would start restyle() over again.
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::StyleChange) {
        restyle();
    }
}
