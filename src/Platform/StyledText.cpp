/*
 * Builds the run list piece by piece and cuts ranges out of it; both rely on the runs being in
 * order and touching.
 */
#include "StyledText.h"

#include <algorithm>

void StyledText::append(const QString &text, const TextAttributes &attributes)
{
    if (text.isEmpty())
        return;
    if (!m_runs.isEmpty() && m_runs.last().attributes == attributes) {
        m_runs.last().length += text.size();
    } else {
        // The start is the string's length before the text joins it, so m_string must grow last.
        m_runs.append(TextRun{.start = m_string.size(), .length = text.size(), .attributes = attributes});
    }
    m_string += text;
}

QList<TextRun> StyledText::runs(qsizetype start, qsizetype length) const
{
    QList<TextRun> clipped;
    const qsizetype end = start + length;
    for (const TextRun &run : m_runs) {
        const qsizetype runEnd = run.start + run.length;
        if (runEnd <= start)
            continue;
        if (run.start >= end)
            break;
        // Runs 0–5 and 5–9, asked for 4 units from 3, give 3–5 and 5–7.
        const qsizetype from = std::max(run.start, start);
        const qsizetype to = std::min(runEnd, end);
        clipped.append(TextRun{.start = from, .length = to - from, .attributes = run.attributes});
    }
    return clipped;
}
