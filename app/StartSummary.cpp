#include "app/StartSummary.h"

#include <QFontMetrics>

namespace {

QString summaryPattern(bool compare)
{
    return compare ? QStringLiteral("Compare %1 with %2") : QStringLiteral("Extract %1 into %2");
}

} // namespace

QString startSummaryText(const MarkedSummary &summary, bool compare, const QString &directory)
{
    if (summary.empty())
        return {};
    return summaryPattern(compare).arg(markedSummaryText(summary), directory);
}

QString fittedStartSummary(const MarkedSummary &summary, bool compare, const QString &directory,
                           const QFontMetrics &metrics, int width)
{
    const QString whole = startSummaryText(summary, compare, directory);
    if (whole.isEmpty() || metrics.horizontalAdvance(whole) <= width)
        return whole;
    const QString pattern = summaryPattern(compare);
    const QString marks = markedSummaryText(summary);
    const QString ellipsis(QChar(0x2026));
    // Pieces shortened apart can come out a pixel wider together: the room shrinks until they fit.
    for (int slack = 0; slack < width; slack += 2) {
        const int room = width - slack;
        const int marksRoom = room - metrics.horizontalAdvance(pattern.arg(QString(), directory));
        const QString shown =
            marksRoom >= metrics.horizontalAdvance(ellipsis)
                ? pattern.arg(metrics.elidedText(marks, Qt::ElideMiddle, marksRoom), directory)
                : pattern.arg(ellipsis,
                              metrics.elidedText(
                                  directory, Qt::ElideMiddle,
                                  std::max(room - metrics.horizontalAdvance(pattern.arg(ellipsis, QString())), 0)));
        if (metrics.horizontalAdvance(shown) <= width)
            return shown;
    }
    return {};
}
