#pragma once

#include "SettingsForm.h"

// The first part of the output category: output format, image quality, page format and the
// switch for embedding page images. Headers that depend on a stored value change with it.
class QualityFormatTab final : public SettingsForm
{
    Q_OBJECT

public:
    explicit QualityFormatTab(QWidget *parent = nullptr);

private:
    void showOutputFormat(const QString &raw);
    void showDetectionMode(const QString &raw);

    QLabel *m_outputFormatTitle = nullptr;
    HintHeader *m_outputFormatHint = nullptr;
    QLabel *m_pageFormatTitle = nullptr;
    HintHeader *m_pageFormatHint = nullptr;
    QWidget *m_manualFormat = nullptr;
};
