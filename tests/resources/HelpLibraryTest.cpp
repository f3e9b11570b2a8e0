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
        ASSERT_TRUE(QResource::registerResource(QStringLiteral(KOBRANT_PROGRAM_DIR "/Kobrant.hlp"), helpRoot));
        ASSERT_TRUE(QResource::registerResource(QStringLiteral(KOBRANT_PROGRAM_DIR "/Kobrant.dll"), libraryRoot));
        QDirIterator pagesFound(QLatin1Char(':') + helpRoot, {QStringLiteral("*.html")}, QDir::Files);
        while (pagesFound.hasNext())
            pages.insert(pagesFound.next().mid(helpRoot.size() + 2));
    }
    void TearDown() override
    {
        QResource::unregisterResource(QStringLiteral(KOBRANT_PROGRAM_DIR "/Kobrant.hlp"), helpRoot);
        QResource::unregisterResource(QStringLiteral(KOBRANT_PROGRAM_DIR "/Kobrant.dll"), libraryRoot);
    }

    QString page(const QString &name) const { return text(QLatin1Char(':') + helpRoot + QLatin1Char('/') + name); }

    QSet<QString> pages;
};

TEST_F(HelpLibraryTest, EveryLinkAndPictureLeadsIntoTheLibrary)
{
    ASSERT_TRUE(pages.contains(QStringLiteral("index.html")));
    for (const QString &name : pages) {
        const QString source = page(name);
        for (const QString &link : attributeValues(source, QStringLiteral("href"))) {
            const QUrl url(link);
            EXPECT_TRUE(url.scheme().isEmpty()) << name.toStdString() << ": " << link.toStdString() << " leads outside";
            const QString target = url.path().isEmpty() ? name : url.path();
            EXPECT_TRUE(QFile::exists(QLatin1Char(':') + helpRoot + QLatin1Char('/') + target))
                << name.toStdString() << ": " << link.toStdString();
            if (url.hasFragment()) {
                EXPECT_TRUE(page(target).contains(QStringLiteral("<a name=\"%1\">").arg(url.fragment())))
                    << name.toStdString() << ": no anchor for " << link.toStdString();
            }
        }
        for (const QString &picture : attributeValues(source, QStringLiteral("src")))
            EXPECT_TRUE(QFile::exists(QLatin1Char(':') + helpRoot + QLatin1Char('/') + picture))
                << name.toStdString() << ": " << picture.toStdString();
    }
}

TEST_F(HelpLibraryTest, EveryPageHasATitleAndCanBeReachedFromTheContents)
{
    QSet<QString> reached{QStringLiteral("index.html")};
    QStringList pending{QStringLiteral("index.html")};
    while (!pending.isEmpty()) {
        const QString name = pending.takeLast();
        EXPECT_TRUE(page(name).contains(QRegularExpression(QStringLiteral("<title>[^<]+</title>"))))
            << name.toStdString();
        for (const QString &link : attributeValues(page(name), QStringLiteral("href"))) {
            const QString target = QUrl(link).path();
            if (target.endsWith(QStringLiteral(".html")) && !reached.contains(target)) {
                reached.insert(target);
                pending.append(target);
            }
        }
    }
    EXPECT_EQ(reached, pages);
}

TEST_F(HelpLibraryTest, HelpTable1000GivesEveryWindowAPageOfTheLibrary)
{
    const HelpTable table =
        parseHelpTable(text(QLatin1Char(':') + libraryRoot + QStringLiteral("/helptables/1000.txt")).toUtf8());
    for (const int window : {100, 200, 300}) {
        ASSERT_TRUE(table.contains(window)) << window;
        EXPECT_TRUE(pages.contains(table.value(window))) << window;
    }
}

} // namespace
