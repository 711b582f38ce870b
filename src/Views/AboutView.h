#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMessageBox;
class QPushButton;
class QToolButton;

// A piece of software the program relies on, credited in the About window.
struct SoftwareComponent {
    QUuid id;
    QString name;
    QString version;
    QString author;
    std::optional<QUrl> link;
};

// The About window's content: mark, name, version and links, the description and the credited
// components, and a Close button.
class AboutView final : public QWidget
{
    Q_OBJECT

public:
    explicit AboutView(std::function<void()> dismiss, QWidget *parent = nullptr);

    static const QList<SoftwareComponent> &components();
    static constexpr QSize viewSize{460, 540};

    bool isLicensePlaceholderShown() const { return m_showLicensePlaceholder; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    void showLicensePlaceholder();

    std::function<void()> m_dismiss;
    bool m_showLicensePlaceholder = false;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_versionLabel = nullptr;
    QList<QToolButton *> m_linkButtons;
    QList<QLabel *> m_secondaryLabels;
    QList<QLabel *> m_primaryLabels;
    bool m_restyling = false;
};

// The one About window of the run: made on first use, hidden when closed, and shown again
// re-titled, centred and in front at every opening.
class AboutWindowController final
{
public:
    static AboutWindowController &shared();

    QDialog *window() const { return m_window; }
    AboutView *view() const { return m_view; }
    void showWindow();

private:
    AboutWindowController();

    QDialog *m_window;
    AboutView *m_view;
};
