#include "jobs/ProgressText.h"

#include "browser/EntryText.h"

#include <QLocale>

namespace {

QString countText(std::uint64_t count)
{
    return QLocale(QLocale::English).toString(static_cast<qulonglong>(count));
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
    const QString elapsed =
        clockText(std::chrono::duration_cast<std::chrono::seconds>(progress.elapsed)) + QStringLiteral(" elapsed");
    if (!progress.countsMembers)
        return QStringLiteral("Working, ") + elapsed;
    QString text =
        QStringLiteral("%1 of %2 members, ").arg(countText(progress.doneMembers), countText(progress.expected.members));
    if (progress.expected.bytes != 0)
        text +=
            QStringLiteral("%1 of %2, ").arg(readableSize(progress.doneBytes), readableSize(progress.expected.bytes));
    text += elapsed;
    if (const std::optional<std::chrono::seconds> left = remainingTime(progress))
        text += QStringLiteral(", about %1 left").arg(clockText(*left));
    return text;
}
