#pragma once

#include "HalvestraTheme.h"

#include <QList>
#include <QUrl>

class QLabel;

// The main window's drop zone: the brand mark with a title and a subtitle on a dashed field
// that turns to a faint accent while a drag with files is over it.
class DropZone final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool targeted READ isTargeted NOTIFY targetedChanged)

public:
    explicit DropZone(QWidget *parent = nullptr);

    bool isTargeted() const { return m_targeted; }
    HalvestraMark *mark() const { return m_mark; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }

    void setTexts(const QString &title, const QString &subtitle);
    void restyle();

Q_SIGNALS:
    void targetedChanged(bool targeted);
    // The addresses of one drop, in drop order.
    void dropped(const QList<QUrl> &urls);

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setTargeted(bool targeted);

    bool m_targeted = false;
    HalvestraMark *m_mark;
    QLabel *m_title;
    QLabel *m_subtitle;
};
