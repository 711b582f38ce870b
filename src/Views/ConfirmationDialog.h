#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;

// A question with a few answers, the window's confirmation dialog: its title in bold, the
// message below, then one full-width button per answer stacked in the given order and Cancel
// last. An answer finishes the dialog with its position counted from 1; Cancel and Escape
// reject it (0). Opened with open(), it never blocks its caller.
class ConfirmationDialog final : public QDialog
{
    Q_OBJECT

public:
    struct Answer {
        QString text;
        QString objectName;
    };

    ConfirmationDialog(const QString &title, const QString &message, const QList<Answer> &answers,
                       const QString &cancelText, const QString &cancelObjectName, QWidget *parent = nullptr);

    QString title() const;
    QString message() const;
    void setMessage(const QString &message);

    // The usual width; a longer answer widens the dialog.
    static constexpr int dialogWidth = 340;

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    QLabel *m_title;
    QLabel *m_message;
};
