/*
 * Checks the built help pages as a reader would meet them: links, pictures, titles, translations
 * and the table from window numbers to pages. The fixture mounts two resource files under roots of
 * their own, and the tests read pages through Qt's ":" paths. Pages are searched as text with
 * regular expressions, not parsed as HTML. The English pages lie at the root and the German ones
 * in de/, so most checks run once for each folder.
 */
#include "platform/HelpTable.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QResource>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QString helpRoot = QStringLiteral("/help-check");
const QString libraryRoot = QStringLiteral("/library-check");

QString text(const QString &path)
{
    QFile file(path);
    // A page that cannot be read gives an empty text, which then simply has no links, title or
    // anchors.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The values of every `attribute`="..." in a page.
QStringList attributeValues(const QString &page, const QString &attribute)
{
    QStringList values;
    const QRegularExpression pattern(attribute + QStringLiteral("=\"([^\"]*)\""));
    for (const QRegularExpressionMatch &match : pattern.globalMatch(page))
        values.append(match.captured(1));
    return values;
}

// The built help library's pages, read through a registration of their own.
class HelpLibraryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Separate roots keep the two files' contents apart. TearDown must name the same file and
        // root pairs to undo this.
        ASSERT_TRUE(QResource::registerResource(QStringLiteral(KOBRANT_PROGRAM_DIR "/Kobrant.hlp"), helpRoot));
        ASSERT_TRUE(QResource::registerResource(QStringLiteral(KOBRANT_PROGRAM_DIR "/Kobrant.dll"), libraryRoot));
        pages = pagesIn(QString());
    }

    // The names of the pages in `folder` ("de/" for the German ones, empty for the English).
    static QSet<QString> pagesIn(const QString &folder)
    {
        QSet<QString> names;
        // The search does not go into subfolders, so an empty `folder` leaves the German pages
        // out. Cutting off the path turns ":/help-check/de/index.html" into "index.html", which
        // makes names comparable between languages.
        const QString path = QLatin1Char(':') + helpRoot + QLatin1Char('/') + folder;
        QDirIterator pagesFound(path, {QStringLiteral("*.html")}, QDir::Files);
        while (pagesFound.hasNext())
            names.insert(pagesFound.next().mid(path.size()));
        return names;
    }
    void TearDown() override
    {
        QResource::unregisterResource(QStringLiteral(KOBRANT_PROGRAM_DIR "/Kobrant.hlp"), helpRoot);
        QResource::unregisterResource(QStringLiteral(KOBRANT_PROGRAM_DIR "/Kobrant.dll"), libraryRoot);
    }

    QString page(const QString &name) const { return text(QLatin1Char(':') + helpRoot + QLatin1Char('/') + name); }

    QSet<QString> pages;
};

// The pages of each language: the English ones, and the German ones in the folder de/.
const QString languageFolders[] = {QString(), QStringLiteral("de/")};

TEST_F(HelpLibraryTest, EveryLinkAndPictureLeadsIntoTheLibrary)
{
    for (const QString &folder : languageFolders) {
        const QSet<QString> folderPages = pagesIn(folder);
        ASSERT_TRUE(folderPages.contains(QStringLiteral("index.html"))) << folder.toStdString();
        for (const QString &shortName : folderPages) {
            const QString name = folder + shortName;
            const QString source = page(name);
            for (const QString &link : attributeValues(source, QStringLiteral("href"))) {
                const QUrl url(link);
                EXPECT_TRUE(url.scheme().isEmpty())
                    << name.toStdString() << ": " << link.toStdString() << " leads outside";
                // A bare "#section" has an empty path and means the page itself. Other links are
                // relative to the page's folder: "index.html" in a German page leads to
                // "de/index.html".
                const QString target = url.path().isEmpty() ? name : folder + url.path();
                EXPECT_TRUE(QFile::exists(QLatin1Char(':') + helpRoot + QLatin1Char('/') + target))
                    << name.toStdString() << ": " << link.toStdString();
                if (url.hasFragment()) {
                    // The anchor has to be written exactly as <a name="...">; an id attribute does
                    // not satisfy this check, though the comparison of languages below counts
                    // both.
                    EXPECT_TRUE(page(target).contains(QStringLiteral("<a name=\"%1\">").arg(url.fragment())))
                        << name.toStdString() << ": no anchor for " << link.toStdString();
                }
            }
            for (const QString &picture : attributeValues(source, QStringLiteral("src")))
                EXPECT_TRUE(QFile::exists(QLatin1Char(':') + helpRoot + QLatin1Char('/') + folder + picture))
                    << name.toStdString() << ": " << picture.toStdString();
        }
    }
}

// New English pages and sections are translated when they join: the failure names what is missing.
TEST_F(HelpLibraryTest, EveryEnglishPageHasAGermanOneWithTheSameAnchors)
{
    const QSet<QString> german = pagesIn(QStringLiteral("de/"));
    // A match fills one of the two groups and leaves the other empty, so joining them gives the
    // name whichever form was used.
    const QRegularExpression anchor(QStringLiteral("<a name=\"([^\"]+)\">|id=\"([^\"]+)\""));
    const auto anchors = [&anchor](const QString &source) {
        QSet<QString> found;
        for (const QRegularExpressionMatch &match : anchor.globalMatch(source))
            found.insert(match.captured(1) + match.captured(2));
        return found;
    };
    for (const QString &name : pages) {
        EXPECT_TRUE(german.contains(name)) << "no German page " << name.toStdString();
        // The difference runs one way: sections found only in the German page are accepted. If the
        // German page is missing, its text is empty and all the English anchors are listed as
        // well.
        const QSet<QString> missing = anchors(page(name)) - anchors(page(QStringLiteral("de/") + name));
        EXPECT_TRUE(missing.isEmpty())
            << "de/" << name.toStdString() << " lacks the sections "
            << QStringList(missing.cbegin(), missing.cend()).join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(HelpLibraryTest, EveryPageHasATitleAndCanBeReachedFromTheContents)
{
    for (const QString &folder : languageFolders) {
        // Walks the links from index.html. A page enters `reached` when it is queued, not when it
        // is read, so pages linking to each other are visited once and the walk ends.
        QSet<QString> reached{QStringLiteral("index.html")};
        QStringList pending{QStringLiteral("index.html")};
        while (!pending.isEmpty()) {
            const QString name = pending.takeLast();
            EXPECT_TRUE(page(folder + name).contains(QRegularExpression(QStringLiteral("<title>[^<]+</title>"))))
                << folder.toStdString() << name.toStdString();
            for (const QString &link : attributeValues(page(folder + name), QStringLiteral("href"))) {
                // path() drops the fragment, so "a.html#b" counts as "a.html", and a link within
                // the page gives an empty path that the test for .html passes over.
                const QString target = QUrl(link).path();
                if (target.endsWith(QStringLiteral(".html")) && !reached.contains(target)) {
                    reached.insert(target);
                    pending.append(target);
                }
            }
        }
        // Equality fails both for a page that no link leads to and for a link to a page that does
        // not exist.
        EXPECT_EQ(reached, pagesIn(folder)) << folder.toStdString();
    }
}

TEST_F(HelpLibraryTest, HelpTable1000GivesEveryWindowAPageOfTheLibrary)
{
    // The table comes from the second resource file, while the pages it names must be in the
    // first.
    const HelpTable table =
        parseHelpTable(text(QLatin1Char(':') + libraryRoot + QStringLiteral("/helptables/1000.txt")).toUtf8());
    for (const int window : {100, 200, 300}) {
        ASSERT_TRUE(table.contains(window)) << window;
        // `pages` holds the English names, so the table is checked against those.
        EXPECT_TRUE(pages.contains(table.value(window))) << window;
    }
}

} // namespace
