/*
 * Turns the text of a help table into a map from window identifier to page. A line that fails a
 * check is dropped without a message and the rest still count. The parser cuts each line at its
 * first tab and gives one half to the number check and the other to the page check, which callers
 * can also use alone.
 */
#include "platform/HelpTable.h"

#include <QList>

namespace {

constexpr int largestWindowId = 65535;

bool isNameCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('_') ||
           c == QLatin1Char('-');
}

bool isName(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!isNameCharacter(c))
            return false;
    }
    return true;
}

bool isRelativePath(QStringView path)
{
    // The split keeps empty parts, so an empty path, "/a", "a/" and "a//b" all fail at isName().
    for (QStringView component : path.split(QLatin1Char('/'))) {
        if (!isName(component) || component == u"." || component == u"..")
            return false;
    }
    return true;
}

// A decimal number from 1 to 65535, digits only: no sign, no blank.
int windowId(QStringView text)
{
    // Five digits give at most 99999, so the sum below cannot overflow. 0 means rejected, and a
    // written 0 is rejected with it.
    if (text.isEmpty() || text.size() > 5)
        return 0;
    int id = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        id = id * 10 + (c.unicode() - u'0');
    }
    return id <= largestWindowId ? id : 0;
}

} // namespace

bool isHelpPagePath(const QString &page)
{
    const qsizetype hash = page.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return isRelativePath(page);
    // Only the first "#" divides: in "a.html#b#c" the anchor is "b#c" and fails, as does the empty
    // anchor of "a.html#".
    return isRelativePath(QStringView(page).left(hash)) && isName(QStringView(page).mid(hash + 1));
}

HelpTable parseHelpTable(const QByteArray &text)
{
    HelpTable table;
    const QString decoded = QString::fromUtf8(text);
    for (QStringView line : QStringView(decoded).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        const int id = windowId(line.left(tab));
        const QString page = line.mid(tab + 1).toString();
        if (id != 0 && isHelpPagePath(page) && !table.contains(id))
            table.insert(id, page);
    }
    return table;
}
