#pragma once

#include <QIcon>
#include <QString>

#include <string>

// The resource library Kobrant.dll: dialog templates, strings, icons and help tables, taken by number.
// It is a Qt binary resource file, read into memory whole and checked (ResourceFileCheck.h) before it
// is registered; once loaded it serves every window of the program.
class IResourceLibrary
{
public:
    // Registers the library file. False when it is missing, not a regular file or not a sound
    // resource file.
    static bool load(const QString &path);
    static void unload();

    // String `id` of the string table; empty when the table has no such string.
    static QString loadString(int id);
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
