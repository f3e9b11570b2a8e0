#include "platform/IResourceLibrary.h"

#include "platform/system/ErrorText.h"
#include "platform/system/ResourceFileCheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLibraryInfo>
#include <QResource>
#include <QTranslator>

#include <algorithm>
#include <memory>

namespace {

const QString mapRoot = QStringLiteral("/kobrant");

// The line break that "\n" stands for in a table's texts.
QString withLineBreaks(QString text)
{
    return text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

// The lines of a UTF-8 table of the library, each split at its first tab; lines without a tab,
// or with nothing before it, are left out.
QList<std::pair<QString, QString>> tableLines(const QString &resourcePath)
{
    QList<std::pair<QString, QString>> pairs;
    QFile table(resourcePath);
    if (!table.open(QIODevice::ReadOnly))
        return pairs;
    const QStringList lines = QString::fromUtf8(table.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab > 0 && !line.startsWith(QLatin1Char('#')))
            pairs.append({line.left(tab), line.mid(tab + 1)});
    }
    return pairs;
}

// The templates' captions and tool tips in the language: QUiLoader asks the application's
// translators for each text of a template it loads.
class CaptionTranslator : public QTranslator
{
public:
    explicit CaptionTranslator(QHash<QString, QString> captions) : captions(std::move(captions)) {}

    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        return captions.value(QString::fromUtf8(sourceText));
    }
    bool isEmpty() const override { return captions.isEmpty(); }

private:
    const QHash<QString, QString> captions;
};

struct LoadedLibrary
{
    // The library's bytes, registered from memory.
    QByteArray bytes;
    QString language;
    QHash<int, QString> english;
    QHash<int, QString> translated;
    // How the texts write numbers; made here, on the thread that loads, for every thread to copy.
    QLocale numbers{QLocale::English};
    std::unique_ptr<QTranslator> captions;
    // Qt's own texts (its file dialogs, the buttons of message boxes) in the language.
    std::unique_ptr<QTranslator> qtTexts;
};

LoadedLibrary &library()
{
    static LoadedLibrary loaded;
    return loaded;
}

QHash<QString, QString> readCaptionTable(const QString &language)
{
    QHash<QString, QString> captions;
    for (const auto &[english, translated] : tableLines(QStringLiteral(":/kobrant/captions/%1.txt").arg(language)))
        if (!translated.isEmpty())
            captions.insert(withLineBreaks(english), withLineBreaks(translated));
    return captions;
}

void installTranslators(LoadedLibrary &loaded)
{
    if (QCoreApplication::instance() == nullptr)
        return;
    loaded.captions = std::make_unique<CaptionTranslator>(readCaptionTable(loaded.language));
    QCoreApplication::installTranslator(loaded.captions.get());
    auto qtTexts = std::make_unique<QTranslator>();
    if (qtTexts->load(QStringLiteral("qtbase_") + loaded.language,
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        loaded.qtTexts = std::move(qtTexts);
        QCoreApplication::installTranslator(loaded.qtTexts.get());
    }
}

void removeTranslators(LoadedLibrary &loaded)
{
    for (const std::unique_ptr<QTranslator> *translator : {&loaded.captions, &loaded.qtTexts})
        if (*translator)
            QCoreApplication::removeTranslator(translator->get());
}

} // namespace

bool IResourceLibrary::load(const QString &path)
{
    return load(path, languageOfLocale(qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG")));
}

bool IResourceLibrary::load(const QString &path, const QString &language)
{
    unload();
    std::string bytes;
    if (!readSoundResourceFile(QFile::encodeName(path).toStdString(), bytes))
        return false;
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!QResource::registerResource(reinterpret_cast<const uchar *>(data.constData()), mapRoot))
        return false;
    LoadedLibrary &loaded = library();
    loaded.bytes = std::move(data);
    loaded.english = readStringTable(stringTablePath(QString()));
    if (!language.isEmpty() && QFile::exists(stringTablePath(language))) {
        loaded.language = language;
        loaded.translated = readStringTable(stringTablePath(language));
        loaded.numbers = QLocale(language);
        installTranslators(loaded);
    }
    return true;
}

void IResourceLibrary::unload()
{
    LoadedLibrary &loaded = library();
    if (loaded.bytes.isEmpty())
        return;
    removeTranslators(loaded);
    QResource::unregisterResource(reinterpret_cast<const uchar *>(loaded.bytes.constData()), mapRoot);
    loaded = LoadedLibrary{};
}

QString IResourceLibrary::languageOfLocale(const QByteArray &lcAll, const QByteArray &lcMessages,
                                           const QByteArray &lang)
{
    const QByteArray &locale = !lcAll.isEmpty() ? lcAll : !lcMessages.isEmpty() ? lcMessages : lang;
    QByteArray name = locale;
    for (const char end : {'_', '.', '@'}) {
        const qsizetype at = name.indexOf(end);
        if (at >= 0)
            name.truncate(at);
    }
    // A language is two or three small letters; anything else names no table of the library.
    const bool letters = std::all_of(name.cbegin(), name.cend(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (name.size() < 2 || name.size() > 3 || !letters || name == "en")
        return {};
    return QString::fromLatin1(name);
}

QString IResourceLibrary::language()
{
    return library().language;
}

QLocale IResourceLibrary::locale()
{
    return library().numbers;
}

QHash<int, QString> IResourceLibrary::readStringTable(const QString &resourcePath)
{
    // The string table is UTF-8 text, one string a line: the number, a tab, the text.
    // "\n" in the text stands for a line break.
    QHash<int, QString> strings;
    for (const auto &[number, text] : tableLines(resourcePath)) {
        bool isNumber = false;
        const int id = number.toInt(&isNumber);
        if (isNumber)
            strings.insert(id, withLineBreaks(text));
    }
    return strings;
}

QString IResourceLibrary::stringTablePath(const QString &language)
{
    return language.isEmpty() ? QStringLiteral(":/kobrant/strings.txt")
                              : QStringLiteral(":/kobrant/strings/%1.txt").arg(language);
}

QString IResourceLibrary::loadString(int id)
{
    const QString translated = library().translated.value(id);
    return !translated.isEmpty() ? translated : library().english.value(id);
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
