#pragma once

#include <QIcon>
#include <QString>

// The resource library Kobrant.dll: dialog templates, strings and icons, taken by number.
// It is a Qt binary resource file; once loaded it serves every window of the program.
class IResourceLibrary
{
public:
    // Registers the library file. False when it is missing or not a resource file.
    static bool load(const QString &path);
    static void unload();

    // String `id` of the string table; empty when the table has no such string.
    static QString loadString(int id);
    // Icon `id`; a null icon when the library has none.
    static QIcon loadIcon(int id);
    // Resource path of dialog template `id` (a Qt Designer .ui file).
    static QString dialogTemplatePath(int id);
};
