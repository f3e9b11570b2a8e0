#include "jobs/ProgressText.h"

#include "browser/EntryText.h"
#include "platform/IResourceLibrary.h"

#include <QLocale>

namespace {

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
constexpr int archiveReadString = 603;

QString countText(std::uint64_t count)
{
    return QLocale(QLocale::English).toString(static_cast<qulonglong>(count));
}

QString elapsedText(const ProgressSnapshot &progress)
{
    return clockText(std::chrono::duration_cast<std::chrono::seconds>(progress.elapsed));
}

// "1 difference", "3 differences": string `one` for a count of one, else string `many` with the count.
QString countedText(std::uint64_t count, int one, int many)
{
    return count == 1 ? IResourceLibrary::loadString(one) : IResourceLibrary::loadString(many).arg(countText(count));
}

} // namespace

QString clockText(std::chrono::seconds duration)
{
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
    const QString elapsed = elapsedText(progress) + QStringLiteral(" elapsed");
    const QString read = progress.archiveRead != 0 && !progress.ended
                             ? IResourceLibrary::loadString(archiveReadString).arg(readableSize(progress.archiveRead)) +
                                   QStringLiteral(", ")
                             : QString();
    const QString failed =
        progress.failedMembers != 0 ? QStringLiteral("%1 failed, ").arg(countText(progress.failedMembers)) : QString();
    if (!progress.countsMembers)
        return QStringLiteral("Working, ") + failed + read + elapsed;
    QString text = QStringLiteral("%1 of %2 members, ")
                       .arg(countText(progress.doneMembers), countText(progress.expected.members)) +
                   failed;
    if (progress.expected.bytes != 0)
        text +=
            QStringLiteral("%1 of %2, ").arg(readableSize(progress.doneBytes), readableSize(progress.expected.bytes));
    text += read + elapsed;
    if (const std::optional<std::chrono::seconds> left = remainingTime(progress))
        text += QStringLiteral(", about %1 left").arg(clockText(*left));
    return text;
}

QString jobSummaryText(const ProgressSnapshot &progress, bool comparing)
{
    const QString failed = countText(progress.failedMembers);
    const QString notFound = countText(progress.namesNotFound);
    const QString elapsed = elapsedText(progress);
    const QString kept = countText(progress.keptMembers);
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
    return IResourceLibrary::loadString(compareSummaryString)
        .arg(done, countText(progress.differentMembers), countText(progress.missingMembers), failed, notFound, bytes,
             elapsed);
}

QString compareFindingsText(const ProgressSnapshot &progress)
{
    const std::uint64_t different = progress.differentMembers;
    const std::uint64_t missing = progress.missingMembers;
    if (different == 0 && missing == 0)
        return {};
    const QString differences = countedText(different, oneDifferenceString, differencesString);
    const QString missingFiles = countedText(missing, oneMissingFileString, missingFilesString);
    QString found;
    if (different != 0 && missing != 0)
        found = IResourceLibrary::loadString(compareFoundBothString).arg(differences, missingFiles);
    else
        found =
            IResourceLibrary::loadString(compareFoundOneKindString).arg(different != 0 ? differences : missingFiles);
    return found + QLatin1Char(' ') + IResourceLibrary::loadString(showOnlyDifferencesString);
}
