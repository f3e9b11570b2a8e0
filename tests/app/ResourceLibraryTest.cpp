#include "platform/IResourceLibrary.h"
#include "platform/system/PrivateFolder.h"
#include "tests/support/TestApplication.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the program takes from Kobrant.dll by number must all be there.
class ResourceLibraryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ensureTestApplication();
        ASSERT_TRUE(loadBuiltResourceLibrary());
    }
    void TearDown() override { IResourceLibrary::unload(); }
};

TEST_F(ResourceLibraryTest, HoldsEveryStringOfTheTable)
{
    for (int id = 400; id <= 422; ++id)
        EXPECT_FALSE(IResourceLibrary::loadString(id).trimmed().isEmpty()) << "string " << id;
    EXPECT_TRUE(IResourceLibrary::loadString(399).isEmpty());
    // A number follows these directly, so they end in a blank.
    for (int id : {404, 415})
        EXPECT_TRUE(IResourceLibrary::loadString(id).endsWith(QLatin1Char(' '))) << "string " << id;
}

TEST_F(ResourceLibraryTest, HoldsTheRecordIconsAtTheirSize)
{
    for (int id = 2; id <= 18; ++id) {
        const QIcon icon = IResourceLibrary::loadIcon(id);
        EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{25, 25}, {50, 50}})) << "icon " << id;
    }
    EXPECT_TRUE(IResourceLibrary::loadIcon(19).isNull());
}

TEST_F(ResourceLibraryTest, HoldsTheMainWindowTemplate)
{
    EXPECT_TRUE(QFile::exists(IResourceLibrary::dialogTemplatePath(100)));
}

QByteArray builtLibrary()
{
    QFile file(QStringLiteral(KOBRANT_PROGRAM_DIR "/Kobrant.dll"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::uint32_t wordAt(const QByteArray &bytes, qsizetype at)
{
    std::uint32_t word = 0;
    for (qsizetype index = at; index < at + 4; ++index)
        word = word << 8 | static_cast<std::uint8_t>(bytes[index]);
    return word;
}

void putWord(QByteArray &bytes, qsizetype at, std::uint32_t word)
{
    for (int index = 0; index < 4; ++index)
        bytes[at + index] = static_cast<char>(word >> (24 - 8 * index));
}

// The names of every file of the loaded library.
QStringList libraryFiles()
{
    QStringList names;
    QDirIterator files(QStringLiteral(":/kobrant"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        names.append(files.next());
    return names;
}

// Everything the program takes from a loaded library: the strings, the icons and the bytes of
// the files it names, unpacked where they are packed. (The program never lists the library's
// folders, which a damaged tree can make endless by a name such as "..".)
void useEveryResource(const QStringList &names)
{
    for (int id = 400; id <= 422; ++id)
        IResourceLibrary::loadString(id);
    for (int id = 2; id <= 18; ++id)
        IResourceLibrary::loadIcon(id).pixmap(25, 25);
    for (const QString &name : names) {
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
    }
}

class DamagedLibraryTest : public testing::Test
{
protected:
    const PrivateFolder folder{"kobrant-library"};
    const std::string path = folder.folderPath() + "/Kobrant.dll";
    const QByteArray whole = builtLibrary();
    QStringList names;

    void SetUp() override
    {
        ensureTestApplication();
        ASSERT_TRUE(folder.isValid());
        ASSERT_GT(whole.size(), 24);
        ASSERT_TRUE(loadBuiltResourceLibrary());
        names = libraryFiles();
        IResourceLibrary::unload();
        ASSERT_GT(names.size(), 20);
    }
    void TearDown() override
    {
        IResourceLibrary::unload();
        ::unlink(path.c_str());
    }

    // Loads `bytes` as the library and uses all it serves: nothing may crash, whatever the bytes.
    bool loadsAndServes(const QByteArray &bytes)
    {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        const bool loaded = IResourceLibrary::load(QString::fromStdString(path));
        if (loaded)
            useEveryResource(names);
        IResourceLibrary::unload();
        return loaded;
    }
};

// rcc writes the data blocks (each a 32-bit size and the bytes), then the names, then the tree, the
// index through which Qt finds both. Cuts and changed bytes there, read unchecked, made Qt read
// past the file or take more memory than there is.
TEST_F(DamagedLibraryTest, NoCutOrChangedByteCrashes)
{
    const qsizetype treeAt = wordAt(whole, 8);
    const qsizetype dataAt = wordAt(whole, 12);
    const qsizetype namesAt = wordAt(whole, 16);
    std::vector<qsizetype> sizeFields;
    std::vector<qsizetype> frameDescriptors; // of each packed block's zstd frame, after its magic number
    for (qsizetype at = dataAt; at < namesAt; at += 4 + wordAt(whole, at)) {
        sizeFields.push_back(at);
        if (whole.mid(at + 4, 4) == QByteArray("\x28\xb5\x2f\xfd", 4))
            frameDescriptors.push_back(at + 8);
    }
    ASSERT_FALSE(frameDescriptors.empty()) << "the dialog templates are packed with zstd";

    for (const qsizetype size : {qsizetype(0), qsizetype(4), qsizetype(20), dataAt + 2, namesAt + 3, treeAt + 5,
                                 treeAt + 22 * 3, whole.size() - 1})
        EXPECT_FALSE(loadsAndServes(whole.left(size))) << "cut to " << size;
    for (qsizetype at = treeAt; at < whole.size(); ++at) {
        for (const char flip : {'\xff', '\x80'}) {
            QByteArray damaged = whole;
            damaged[at] = static_cast<char>(damaged[at] ^ flip);
            loadsAndServes(damaged);
        }
    }
    for (const qsizetype at : sizeFields) {
        for (const std::uint32_t size : {0u, 1u, 0x7fffffffu, 0xffffffffu, wordAt(whole, at) + 1}) {
            QByteArray damaged = whole;
            putWord(damaged, at, size);
            loadsAndServes(damaged);
        }
    }
    // A frame that says it is one segment of a 4-byte content size, and lies about the size.
    for (const qsizetype at : frameDescriptors) {
        for (const std::uint32_t size : {0u, 1u, 0x00ffffffu, 0x7fffffffu, 0xffffffffu}) {
            QByteArray damaged = whole;
            damaged[at] = '\xa0';
            for (int index = 0; index < 4; ++index)
                damaged[at + 1 + index] = static_cast<char>(size >> (8 * index));
            loadsAndServes(damaged);
        }
        for (qsizetype inFrame = at - 4; inFrame < at + 16; ++inFrame) {
            QByteArray damaged = whole;
            damaged[inFrame] = static_cast<char>(damaged[inFrame] ^ 0xff);
            loadsAndServes(damaged);
        }
    }
    EXPECT_TRUE(loadsAndServes(whole));
}

TEST_F(DamagedLibraryTest, ALibraryCutWhileLoadedServesOnAsItWasRead)
{
    ASSERT_TRUE(loadsAndServes(whole));
    ASSERT_TRUE(IResourceLibrary::load(QString::fromStdString(path)));
    ASSERT_EQ(::truncate(path.c_str(), 100), 0);
    QFile mainWindowTemplate(IResourceLibrary::dialogTemplatePath(100));
    ASSERT_TRUE(mainWindowTemplate.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mainWindowTemplate.readAll().contains("<ui")) << "read from the library as it was loaded";
}

TEST_F(DamagedLibraryTest, OnlyARegularFileIsLoaded)
{
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(IResourceLibrary::load(QString::fromStdString(path))) << "a FIFO without a writer";
    ::unlink(path.c_str());
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    EXPECT_FALSE(IResourceLibrary::load(QString::fromStdString(path)));
    ::rmdir(path.c_str());
    EXPECT_FALSE(IResourceLibrary::load(QStringLiteral("/dev/zero")));
}

} // namespace
