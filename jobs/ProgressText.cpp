/*
 * Turns a snapshot of a job's progress into the texts shown for it: a status line while it runs, a
 * summary, and a sentence on what a compare found. The wording comes from the resource library,
 * and the values fill its placeholders by position, so the order of the arguments and the strings
 * must change together. When the snapshot does not count members, the status line and the summary
 * use other strings that leave out the members and bytes done.
 */
#include "jobs/ProgressText.h"

#include "browser/EntryText.h"
#include "platform/IResourceLibrary.h"

#include <QLocale>
#include <QStringList>

namespace {

constexpr int workingString = 546;
constexpr int workingFailedString = 547;
constexpr int membersDoneString = 548;
constexpr int bytesDoneString = 549;
constexpr int failedString = 550;
constexpr int elapsedString = 551;
constexpr int timeLeftString = 552;
constexpr int archiveReadString = 603;

constexpr int extractSummaryString = 440;
constexpr int compareSummaryString = 441;
constexpr int extractSummaryWithoutMembersString = 442;
constexpr int compareSummaryWithoutMembersString = 443;
constexpr int extractSummaryWithKeptString = 461;
constexpr int extractSummaryWithKeptWithoutMembersString = 462;
constexpr int compareFoundBothString = 444;
constexpr int compareFoundOneKindString = 445;
constexpr int oneDifferenceString = 446;
constexpr int differencesString = 447;
constexpr int oneMissingFileString = 448;
constexpr int missingFilesString = 449;
constexpr int showOnlyDifferencesString = 450;

QString countText(std::uint64_t count)
{
    return IResourceLibrary::locale().toString(static_cast<qulonglong>(count));
}

QString elapsedText(const ProgressSnapshot &progress)
{
    // The cast cuts off the fraction, so 59.9 seconds show as 0:59.
    return clockText(std::chrono::duration_cast<std::chrono::seconds>(progress.elapsed));
}

// "1 difference", "3 differences": string `one` for a count of one, else string `many` with the count.
QString countedText(std::uint64_t count, int one, int many)
{
    // A count of 0 takes the plural string, and the singular one is used as it stands, with no
    // number filled in.
    return count == 1 ? IResourceLibrary::loadString(one) : IResourceLibrary::loadString(many).arg(countText(count));
}

} // namespace

QString clockText(std::chrono::seconds duration)
{
    // 3725 seconds give 1 hour, 62 % 60 = 2 minutes and 5 seconds, shown as "1:02:05". Below an
    // hour the minutes lead and are not padded, so 65 seconds show as "1:05".
    const long long total = duration.count();
    const long long hours = total / 3600;
    const long long minutes = total / 60 % 60;
    const QString seconds = QStringLiteral("%1").arg(total % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return QStringLiteral("%1:%2").arg(minutes).arg(seconds);
    return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds);
}

QString progressText(const ProgressSnapshot &progress)
{
    const QString elapsed = elapsedText(progress);
    const QString failed = countText(progress.failedMembers);
    // How far the archiver has read the archive, while it reports it.
    const QString read = progress.archiveRead != 0 && !progress.ended
                             ? IResourceLibrary::loadString(archiveReadString).arg(readableSize(progress.archiveRead))
                             : QString();
    // Without a member count there is no total to measure against, so the line has just the
    // elapsed time, the failures if there are any, and the archive read.
    if (!progress.countsMembers) {
        const QString working = progress.failedMembers != 0
                                    ? IResourceLibrary::loadString(workingFailedString).arg(failed, elapsed)
                                    : IResourceLibrary::loadString(workingString).arg(elapsed);
        return read.isEmpty() ? working : working + QStringLiteral(", ") + read;
    }
    // The parts appear in the order they are appended. The members and the elapsed time are always
    // there; the others drop out together with their separator when they have nothing to tell.
    QStringList parts{IResourceLibrary::loadString(membersDoneString)
                          .arg(countText(progress.doneMembers), countText(progress.expected.members))};
    if (progress.failedMembers != 0)
        parts.append(IResourceLibrary::loadString(failedString).arg(failed));
    // With 0 bytes expected there is no total to compare the done bytes with, so the part is left
    // out.
    if (progress.expected.bytes != 0)
        parts.append(IResourceLibrary::loadString(bytesDoneString)
                         .arg(readableSize(progress.doneBytes), readableSize(progress.expected.bytes)));
    if (!read.isEmpty())
        parts.append(read);
    parts.append(IResourceLibrary::loadString(elapsedString).arg(elapsed));
    // What counts is whether there is an estimate, not its value: an estimate of zero still shows
    // as 0:00, and no estimate leaves the part out.
    if (const std::optional<std::chrono::seconds> left = remainingTime(progress))
        parts.append(IResourceLibrary::loadString(timeLeftString).arg(clockText(*left)));
    return parts.join(QStringLiteral(", "));
}

// Picks one of six strings: with or without member counts, and in each case for a compare, an
// extraction, or an extraction that kept files already there.
QString jobSummaryText(const ProgressSnapshot &progress, bool comparing)
{
    const QString failed = countText(progress.failedMembers);
    const QString notFound = countText(progress.namesNotFound);
    const QString elapsed = elapsedText(progress);
    const QString kept = countText(progress.keptMembers);
    // Kept files have a place in the extraction strings only, so a compare ignores their count
    // even when it is not 0.
    const bool keptAny = !comparing && progress.keptMembers != 0;
    if (!progress.countsMembers) {
        if (keptAny)
            return IResourceLibrary::loadString(extractSummaryWithKeptWithoutMembersString)
                .arg(kept, failed, notFound, elapsed);
        if (!comparing)
            return IResourceLibrary::loadString(extractSummaryWithoutMembersString).arg(failed, notFound, elapsed);
        return IResourceLibrary::loadString(compareSummaryWithoutMembersString)
            .arg(countText(progress.differentMembers), countText(progress.missingMembers), failed, notFound, elapsed);
    }
    const QString done = countText(progress.doneMembers);
    const QString bytes = readableSize(progress.doneBytes);
    if (keptAny)
        return IResourceLibrary::loadString(extractSummaryWithKeptString)
            .arg(done, kept, failed, notFound, bytes, elapsed);
    if (!comparing)
        return IResourceLibrary::loadString(extractSummaryString).arg(done, failed, notFound, bytes, elapsed);
    // The failed count is the fourth value here, but the second in the plain extraction summary
    // and the third in the one with kept files, so the strings cannot be swapped for one another.
    return IResourceLibrary::loadString(compareSummaryString)
        .arg(done, countText(progress.differentMembers), countText(progress.missingMembers), failed, notFound, bytes,
             elapsed);
}

QString compareFindingsText(const ProgressSnapshot &progress)
{
    const std::uint64_t different = progress.differentMembers;
    const std::uint64_t missing = progress.missingMembers;
    // An empty text means that the compare found nothing. Past this point at least one count is
    // not 0, which the choice between the two kinds below relies on.
    if (different == 0 && missing == 0)
        return {};
    const QString differences = countedText(different, oneDifferenceString, differencesString);
    const QString missingFiles = countedText(missing, oneMissingFileString, missingFilesString);
    QString found;
    // One difference and three missing files use the string for both, with the singular for the
    // first and the plural for the second. If one count is 0, its text has been made but is not
    // used.
    if (different != 0 && missing != 0)
        found = IResourceLibrary::loadString(compareFoundBothString).arg(differences, missingFiles);
    else
        found =
            IResourceLibrary::loadString(compareFoundOneKindString).arg(different != 0 ? differences : missingFiles);
    return found + QLatin1Char(' ') + IResourceLibrary::loadString(showOnlyDifferencesString);
}
