#pragma once

#include "browser/MarkedSummary.h"

#include <QString>

class QFontMetrics;

// The summary beside Start: what the marks take in and where it goes, as
// "Extract 4 directories, 432 files, 169.8 MB into /srv/restore"; empty when nothing is marked.
QString startSummaryText(const MarkedSummary &summary, bool compare, const QString &directory);

// The summary as it fits `width` pixels in `metrics`: on one line where it fits; else on two, what
// is taken in above where it goes, each shortened only where it does not fit alone: what is taken in
// at its end, the destination in its middle, so that its last folder stays.
QString fittedStartSummary(const MarkedSummary &summary, bool compare, const QString &directory,
                           const QFontMetrics &metrics, int width);
