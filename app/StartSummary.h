#pragma once

#include "browser/MarkedSummary.h"

#include <QString>

class QFontMetrics;

// The summary beside Start: what the marks take in and where it goes, as
// "Extract 4 directories, 432 files, 169.8 MB into /srv/restore"; empty when nothing is marked.
QString startSummaryText(const MarkedSummary &summary, bool compare, const QString &directory);

// The summary as it fits `width` pixels in `metrics`: whole where it fits; else the marks part is
// shortened in the middle, and only when even the destination alone does not fit is the
// destination shortened, in its middle, so that its last folder stays.
QString fittedStartSummary(const MarkedSummary &summary, bool compare, const QString &directory,
                           const QFontMetrics &metrics, int width);
