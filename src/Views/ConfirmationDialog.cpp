#include "ConfirmationDialog.h"

#include "HalvestraTheme.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

ConfirmationDialog::ConfirmationDialog(const QString &title, const QString &message, const QList<Answer> &answers,
                                       const QString &cancelText, const QString &cancelObjectName, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
    , m_title(new QLabel(title, this))
    , m_message(new QLabel(message, this))
{
    setWindowTitle(title);
    setAutoFillBackground(true);
    setFixedWidth(dialogWidth);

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
    for (qsizetype index = 0; index < answers.size(); ++index) {
        auto *button = new HVButton(answers.at(index).text, index == 0, this);
        button->setObjectName(answers.at(index).objectName);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setDefault(index == 0);
        const int code = static_cast<int>(index) + 1;
        connect(button, &QPushButton::clicked, this, [this, code] { done(code); });
        column->addWidget(button);
    }
    auto *cancel = new HVButton(cancelText, false, this);
    cancel->setObjectName(cancelObjectName);
    cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(cancel);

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
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, HV::papier());
    setPalette(palette);
    HV::setTextColor(m_title, HV::tinte());
    HV::setTextColor(m_message, HV::grau());
}

void ConfirmationDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::StyleChange) {
        restyle();
    }
}
