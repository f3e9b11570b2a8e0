/*
 * Builds a one-line or two-line text from resource strings, with `compare` choosing the wording.
 * The fitted form measures the joined line first, and only when that is too wide does it build the
 * two parts again and shorten each separately. Nothing is kept between calls.
 */
#include "app/StartSummary.h"

#include "platform/IResourceLibrary.h"

#include <QFontMetrics>

namespace {

constexpr int extractWhatString = 502;
constexpr int compareWhatString = 503;
constexpr int extractIntoString = 504;
constexpr int compareWithString = 505;

// The summary's two parts: what is taken in, and where it goes.
QString takenInPart(const MarkedSummary &summary, bool compare)
{
    return IResourceLibrary::loadString(compare ? compareWhatString : extractWhatString)
        .arg(markedSummaryText(summary));
}

QString destinationPart(const QString &directory, bool compare)
{
    return IResourceLibrary::loadString(compare ? compareWithString : extractIntoString).arg(directory);
}

// `text` shortened with `mode` until it fits `width`: shortened pieces can come out a pixel wider
// than asked once drawn together.
QString elidedToFit(const QString &text, Qt::TextElideMode mode, const QFontMetrics &metrics, int width)
{
    // With a width of 200 the rooms tried are 200, 198, 196 and so on, yet each result is measured
    // against the full 200.
    for (int room = width; room > 0; room -= 2) {
        const QString shown = metrics.elidedText(text, mode, room);
        if (metrics.horizontalAdvance(shown) <= width)
            return shown;
    }
    // Reached at once when `width` is zero or negative, as the loop then never runs.
    return {};
}

} // namespace

QString startSummaryText(const MarkedSummary &summary, bool compare, const QString &directory)
{
    if (summary.empty())
        return {};
    return takenInPart(summary, compare) + QLatin1Char(' ') + destinationPart(directory, compare);
}

QString fittedStartSummary(const MarkedSummary &summary, bool compare, const QString &directory,
                           const QFontMetrics &metrics, int width)
{
    const QString whole = startSummaryText(summary, compare, directory);
    // An empty summary leaves here too, so the code below always has marks to describe.
    if (whole.isEmpty() || metrics.horizontalAdvance(whole) <= width)
        return whole;
    const QString destination = destinationPart(directory, compare);
    // Only the directory is shortened: formatting with an empty one measures the fixed words, so
    // 300 pixels less 60 for them leaves it 240.
    const QString destinationLine =
        metrics.horizontalAdvance(destination) <= width
            ? destination
            : destinationPart(QString(), compare) +
                  elidedToFit(directory, Qt::ElideMiddle, metrics,
                              width - metrics.horizontalAdvance(destinationPart(QString(), compare)));
    return elidedToFit(takenInPart(summary, compare), Qt::ElideRight, metrics, width) + QLatin1Char('\n') +
           destinationLine;
}
