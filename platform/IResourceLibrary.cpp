#include "platform/IResourceLibrary.h"

#include "platform/system/ErrorText.h"
#include "platform/system/ResourceFileCheck.h"

#include <QFile>
#include <QHash>
#include <QResource>

namespace {

const QString mapRoot = QStringLiteral("/kobrant");

struct LoadedLibrary
{
    // The library's bytes, registered from memory.
    QByteArray bytes;
    QHash<int, QString> strings;
};

LoadedLibrary &library()
{
    static LoadedLibrary loaded;
    return loaded;
}

// The string table is UTF-8 text, one string a line: the number, a tab, the text.
// "\n" in the text stands for a line break.
QHash<int, QString> readStringTable()
{
    QHash<int, QString> strings;
    QFile table(QStringLiteral(":/kobrant/strings.txt"));
    if (!table.open(QIODevice::ReadOnly))
        return strings;
    const QStringList lines = QString::fromUtf8(table.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab <= 0)
            continue;
        bool isNumber = false;
        const int id = line.left(tab).toInt(&isNumber);
        if (isNumber)
            strings.insert(id, line.mid(tab + 1).replace(QStringLiteral("\\n"), QStringLiteral("\n")));
    }
    return strings;
}

} // namespace

bool IResourceLibrary::load(const QString &path)
{
    unload();
    std::string bytes;
    if (!readSoundResourceFile(QFile::encodeName(path).toStdString(), bytes))
        return false;
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!QResource::registerResource(reinterpret_cast<const uchar *>(data.constData()), mapRoot))
        return false;
    library().bytes = std::move(data);
    library().strings = readStringTable();
    return true;
}

void IResourceLibrary::unload()
{
    if (library().bytes.isEmpty())
        return;
    QResource::unregisterResource(reinterpret_cast<const uchar *>(library().bytes.constData()), mapRoot);
    library() = LoadedLibrary{};
}

QString IResourceLibrary::loadString(int id)
{
    return library().strings.value(id);
}

QString IResourceLibrary::loadFailureString(int id, const std::string &what, int errnoValue)
{
    return loadString(id) + QStringLiteral("\n\n") + QString::fromLocal8Bit(failureText(what, errnoValue));
}

QIcon IResourceLibrary::loadIcon(int id)
{
    const QString base = QStringLiteral(":/kobrant/icons/%1").arg(id);
    QIcon icon;
    for (const char *suffix : {"", "@2x"}) {
        const QString file = base + QLatin1String(suffix) + QStringLiteral(".png");
        if (QFile::exists(file))
            icon.addFile(file);
    }
    return icon;
}

QString IResourceLibrary::dialogTemplatePath(int id)
{
    return QStringLiteral(":/kobrant/dialogs/%1.ui").arg(id);
}

QString IResourceLibrary::helpTablePath(int id)
{
    return QStringLiteral(":/kobrant/helptables/%1.txt").arg(id);
}
