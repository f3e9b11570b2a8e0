#include "browser/EntryText.h"

#include "catalogue/WallClock.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace {

// "YYYY-MM-DD HH:MM", with ":SS" when asked for; a year of more than four digits is written whole.
QString wallClockText(WallClockSeconds modified, bool withSeconds)
{
    const WallClockTime time = toWallClockTime(modified);
    char text[48];
    if (withSeconds)
        std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d", static_cast<long long>(time.year),
                      time.month, time.day, time.hour, time.minute, time.second);
    else
        std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d", static_cast<long long>(time.year), time.month,
                      time.day, time.hour, time.minute);
    return QString::fromLatin1(text);
}

} // namespace

QString withThousandsSeparators(std::uint64_t value)
{
    QString digits = QString::number(value);
    for (qsizetype position = digits.size() - 3; position > 0; position -= 3)
        digits.insert(position, QLatin1Char(','));
    return digits;
}

QString readableSize(std::uint64_t size)
{
    if (size == unknownSize)
        return {};
    if (size < 1000)
        return QStringLiteral("%1 B").arg(size);
    static constexpr std::array<const char *, 4> units = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(size) / 1000.0;
    std::size_t unit = 0;
    // A value that rounds to 1,000.0 of a unit reads as 1.0 of the next one.
    while (unit + 1 < units.size() && std::round(value * 10.0) >= 10000.0) {
        value /= 1000.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1StringView(units[unit]));
}

QString entryKindText(EntryKind kind, const std::string *linkTarget)
{
    const auto withTarget = [linkTarget](QString words) {
        if (linkTarget != nullptr)
            words += QStringLiteral(" to ") +
                     QString::fromUtf8(linkTarget->data(), static_cast<qsizetype>(linkTarget->size()));
        return words;
    };
    switch (kind) {
    case EntryKind::regularFile:
        break;
    case EntryKind::symbolicLink:
        return withTarget(QStringLiteral("symbolic link"));
    case EntryKind::hardLink:
        return withTarget(QStringLiteral("hard link"));
    case EntryKind::namedPipe:
        return QStringLiteral("named pipe");
    case EntryKind::characterDevice:
        return QStringLiteral("character device");
    case EntryKind::blockDevice:
        return QStringLiteral("block device");
    case EntryKind::socket:
        return QStringLiteral("socket");
    }
    return {};
}

QString exactSize(std::uint64_t size)
{
    if (size == unknownSize)
        return QStringLiteral("Size unknown");
    return withThousandsSeparators(size) + (size == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
}

QString modifiedText(WallClockSeconds modified)
{
    return modified == unknownModified ? QString() : wallClockText(modified, false);
}

QString exactModifiedText(WallClockSeconds modified)
{
    return modified == unknownModified ? QStringLiteral("Time unknown") : wallClockText(modified, true);
}
