#include "app/RememberedState.h"

#include "settings/SettingsLocation.h"
#include "settings/SettingsStore.h"

#include <QByteArray>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

RememberedState rememberedState;

namespace {

const QString archiveKey = QStringLiteral("Archive/path");
const QString catalogueFolderKey = QStringLiteral("Catalogue/folder");
const QString mainWindowKey = QStringLiteral("Windows/main");
const QString browserWindowKey = QStringLiteral("Windows/browser");
const QString columnWidthsKey = QStringLiteral("Browser/columnWidths");
const QString recentGroup = QStringLiteral("Recent");
const QString recentCatalogueKey = QStringLiteral("catalogue");
const QString recentArchiveKey = QStringLiteral("archive");

constexpr int largestWidth = 10000;
constexpr int largestCoordinate = 1000000;
constexpr qsizetype mostColumns = 64;
// How many entries of the Recent list are looked at, bad ones included, for the ones kept.
constexpr int mostRecentEntriesRead = 100;

// A path kept as bytes; one of the wrong kind, empty, with a zero byte or longer than a path can be
// is none. A value written by hand as text is taken in UTF-8.
std::string storedPath(const QVariant &value)
{
    QByteArray bytes;
    if (value.typeId() == QMetaType::QByteArray)
        bytes = value.toByteArray();
    else if (value.typeId() == QMetaType::QString)
        bytes = value.toString().toUtf8();
    if (bytes.isEmpty() || bytes.size() >= static_cast<qsizetype>(maxStoredStringLength) || bytes.contains('\0'))
        return {};
    return bytes.toStdString();
}

QByteArray pathBytes(const std::string &path)
{
    return QByteArray(path.data(), static_cast<qsizetype>(path.size()));
}

std::optional<WindowPlace> storedPlace(const QVariant &value)
{
    if (value.typeId() != QMetaType::QRect)
        return std::nullopt;
    const QRect place = value.toRect();
    const auto within = [](int number, int low, int high) { return number >= low && number <= high; };
    if (!within(place.width(), 1, largestWidth) || !within(place.height(), 1, largestWidth) ||
        !within(place.x(), -largestCoordinate, largestCoordinate) ||
        !within(place.y(), -largestCoordinate, largestCoordinate))
        return std::nullopt;
    return WindowPlace{place.x(), place.y(), place.width(), place.height()};
}

// The widths as "300,80,140", which the INI format reads as a list unless it is quoted; any piece
// that is no width in range drops them all, as the columns would no longer be the ones they were
// kept for.
std::vector<int> storedWidths(const QVariant &value)
{
    QStringList pieces;
    if (value.typeId() == QMetaType::QStringList)
        pieces = value.toStringList();
    else if (value.typeId() == QMetaType::QString)
        pieces = value.toString().split(QLatin1Char(','));
    else
        return {};
    if (pieces.size() > mostColumns)
        return {};
    std::vector<int> widths;
    for (const QString &piece : pieces) {
        bool number = false;
        const int width = piece.toInt(&number);
        if (!number || width < 1 || width > largestWidth)
            return {};
        widths.push_back(width);
    }
    return widths;
}

// The recent catalogues as the file names them: entries that cannot be taken, or name a catalogue
// named before, are passed over.
std::vector<RecentCatalogue> storedRecent(QSettings &file)
{
    std::vector<RecentCatalogue> recent;
    const int size = std::min(file.beginReadArray(recentGroup), mostRecentEntriesRead);
    for (int index = 0; index < size && recent.size() < mostRecentCatalogues; ++index) {
        file.setArrayIndex(index);
        const std::string catalogue = storedPath(file.value(recentCatalogueKey));
        const QVariant archiveValue = file.value(recentArchiveKey);
        const std::string archive = storedPath(archiveValue);
        const bool noArchive = !archiveValue.isValid();
        const bool known = std::ranges::any_of(
            recent, [&catalogue](const RecentCatalogue &entry) { return entry.catalogue == catalogue; });
        if (catalogue.starts_with('/') && (archive.starts_with('/') || (archive.empty() && noArchive)) && !known)
            recent.push_back({catalogue, archive});
    }
    file.endArray();
    return recent;
}

// Whether `path` is a regular file small enough to be Kobrant's.
bool readableStateFile(const std::string &path)
{
    struct stat status
    {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_size <= maxRememberedStateFileSize;
}

} // namespace

std::string rememberedStatePath(const char *home, const char *xdgConfigHome)
{
    const std::string folder = userSettingsFolder(home, xdgConfigHome);
    return folder.empty() ? std::string() : folder + "kobrant.conf";
}

RememberedState readRememberedState(const std::string &path)
{
    RememberedState state;
    if (!readableStateFile(path))
        return state;
    QSettings file(QString::fromLocal8Bit(path), QSettings::IniFormat);
    state.archive = storedPath(file.value(archiveKey));
    state.catalogueFolder = storedPath(file.value(catalogueFolderKey));
    if (!state.catalogueFolder.starts_with('/'))
        state.catalogueFolder.clear();
    state.mainWindow = storedPlace(file.value(mainWindowKey));
    state.browserWindow = storedPlace(file.value(browserWindowKey));
    state.browserColumnWidths = storedWidths(file.value(columnWidthsKey));
    state.recentCatalogues = storedRecent(file);
    // Known once the file has been read: what a file that is no INI file gave is not taken.
    if (file.status() != QSettings::NoError)
        return RememberedState{};
    return state;
}

bool writeRememberedState(const std::string &path, const RememberedState &state)
{
    if (path.empty())
        return false;
    makeMissingFolders(path);
    QSettings file(QString::fromLocal8Bit(path), QSettings::IniFormat);
    file.clear();
    if (!state.archive.empty())
        file.setValue(archiveKey, pathBytes(state.archive));
    if (!state.catalogueFolder.empty())
        file.setValue(catalogueFolderKey, pathBytes(state.catalogueFolder));
    const auto setPlace = [&file](const QString &key, const std::optional<WindowPlace> &place) {
        if (place)
            file.setValue(key, QRect(place->x, place->y, place->width, place->height));
    };
    setPlace(mainWindowKey, state.mainWindow);
    setPlace(browserWindowKey, state.browserWindow);
    if (!state.browserColumnWidths.empty()) {
        QStringList widths;
        for (const int width : state.browserColumnWidths)
            widths.append(QString::number(width));
        file.setValue(columnWidthsKey, widths.join(QLatin1Char(',')));
    }
    if (!state.recentCatalogues.empty()) {
        file.beginWriteArray(recentGroup, static_cast<int>(state.recentCatalogues.size()));
        for (int index = 0; index < static_cast<int>(state.recentCatalogues.size()); ++index) {
            const RecentCatalogue &entry = state.recentCatalogues[static_cast<std::size_t>(index)];
            file.setArrayIndex(index);
            file.setValue(recentCatalogueKey, pathBytes(entry.catalogue));
            if (!entry.archive.empty())
                file.setValue(recentArchiveKey, pathBytes(entry.archive));
        }
        file.endArray();
    }
    file.sync();
    return file.status() == QSettings::NoError;
}

void loadRememberedState()
{
    rememberedState = readRememberedState(rememberedStatePath(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME")));
}

bool saveRememberedState()
{
    return writeRememberedState(rememberedStatePath(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME")),
                                rememberedState);
}
