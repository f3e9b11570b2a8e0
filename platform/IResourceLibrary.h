#pragma once

#include <QHash>
#include <QIcon>
#include <QLocale>
#include <QString>

#include <string>

// The resource library Kobrant.dll: dialog templates, strings, icons and help tables, taken by number.
// It is a Qt binary resource file, read into memory whole and checked (ResourceFileCheck.h) before it
// is registered; once loaded it serves every window of the program.
//
// Besides the English string table the library may carry one per language (strings/de.txt) and a
// table of the templates' captions and tool tips in that language (captions/de.txt: the English
// text, a tab, the translation). Each text the language's tables lack is served in English.
class IResourceLibrary
{
public:
    // Registers the library file, in the language that the locale asks for (languageOfLocale).
    // False when it is missing, not a regular file or not a sound resource file.
    static bool load(const QString &path);
    // The same in `language` ("de"; empty for English), whatever the locale.
    static bool load(const QString &path, const QString &language);
    static void unload();

    // The language of the locale's messages: the first of LC_ALL, LC_MESSAGES and LANG that is set
    // and not empty, without its territory, code set and modifier ("de_AT.UTF-8" is "de"). Empty
    // for English, C and POSIX.
    static QString languageOfLocale(const QByteArray &lcAll, const QByteArray &lcMessages, const QByteArray &lang);
    // The language whose tables serve, empty when it is English (or the library has no table of
    // the language asked for).
    static QString language();
    // How the texts write numbers: as the language does ("1.204" and "1,2" in German), or as
    // English does ("1,204" and "1.2").
    static QLocale locale();

    // String `id` of the string table, in the language when it has one, else in English; empty
    // when the English table has no such string either.
    static QString loadString(int id);
    // The string table at `resourcePath` (":/kobrant/strings/de.txt"): each number with its text.
    static QHash<int, QString> readStringTable(const QString &resourcePath);
    // Resource path of the string table of `language`; the English one for an empty language.
    static QString stringTablePath(const QString &language);
    // String `id`, and below it what failed and the system's reason for `errnoValue`
    // ("/tmp/kobrant-XXXXXX: Read-only file system").
    static QString loadFailureString(int id, const std::string &what, int errnoValue);
    // Icon `id`; a null icon when the library has none.
    static QIcon loadIcon(int id);
    // Resource path of dialog template `id` (a Qt Designer .ui file).
    static QString dialogTemplatePath(int id);
    // Resource path of help table `id` (HelpTable.h gives its format).
    static QString helpTablePath(int id);
};
