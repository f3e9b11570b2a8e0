#pragma once

#include "jobs/JobProgress.h"

#include <QString>

// The text beside the progress bar: "1,204 of 3,000 members, 1.2 GB of 2.0 GB, 0:42 elapsed, about
// 1:05 left", without the bytes when no size is known and without the time left until it can be
// told; "Working, 0:42 elapsed" when the archiver names no members.
QString progressText(const ProgressSnapshot &progress);

// A duration as a clock shows it: "0:42", "12:05", "1:02:03".
QString clockText(std::chrono::seconds duration);
