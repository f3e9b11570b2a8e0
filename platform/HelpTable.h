#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// A help table of the resource library: for each window, by the identifier of its dialog template,
// the page of the help library that its help shows. The text is UTF-8, one entry a line: the
// identifier, a tab, the page's path inside the library, optionally followed by "#" and an anchor
// ("options.html#switches"). Lines that begin with "#" and empty lines are comments.
//
// The table comes from a file, so every line is checked: an identifier that is not a number from 1
// to 65535, a page that is not a plain relative path of letters, digits, ".", "_", "-" and "/"
// (no empty, "." or ".." component), or a line that names a window a second time is skipped.
using HelpTable = QHash<int, QString>;

HelpTable parseHelpTable(const QByteArray &text);

// True when `page` may name a page inside the help library, as the table's pages must.
bool isHelpPagePath(const QString &page);
