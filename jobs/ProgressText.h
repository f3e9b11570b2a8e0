#pragma once

#include "jobs/JobProgress.h"

#include <QString>

// The text beside the progress bar: "1,204 of 3,000 members, 7 failed, 1.2 GB of 2.0 GB, 0:42
// elapsed, about 1:05 left", with "1.5 GB of the archive read" before the time while the archiver
// reports how far it has read, without the failed ones when there are none, without the bytes when no
// size is known and without the time left until it can be told or once the job has ended;
// "Working, 0:42 elapsed" when the archiver names no members.
QString progressText(const ProgressSnapshot &progress);

// A duration as a clock shows it: "0:42", "12:05", "1:02:03".
QString clockText(std::chrono::seconds duration);

// What an ended job did, for the summary line of the output list and below the progress bar:
// "Summary: 480 restored, 7 failed, 0 not found in the archive, 1.2 GB, 0:42 elapsed", for a compare
// with the members changed and missing; with the members kept ("480 restored, 3 kept, ...") when
// an extraction kept files already there; without the members done and their bytes when the
// archiver named no members.
QString jobSummaryText(const ProgressSnapshot &progress, bool comparing);

// What a compare found, for its result's box: "The compare found 3 differences and 1 missing file.
// Show only differences in the catalogue browser lists them."; empty when it found nothing.
QString compareFindingsText(const ProgressSnapshot &progress);
