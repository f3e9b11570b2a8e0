#include "platform/system/ResourceFileCheck.h"

#include <QFile>
#include <QResource>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sys/mman.h>
#include <unistd.h>

namespace {

bool isSoundResourceFile(const QByteArray &bytes)
{
    return ::isSoundResourceFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QByteArray builtFile(const char *name)
{
    QFile file(QStringLiteral(KOBRANT_PROGRAM_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A copy of some bytes that ends right before a page that cannot be read, so that a read past
// the end crashes at once (Qt is not built with AddressSanitizer, which would not see it).
class GuardedBytes
{
public:
    explicit GuardedBytes(const QByteArray &bytes)
        : pageSize(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))),
          pages((static_cast<std::size_t>(bytes.size()) + pageSize - 1) / pageSize),
          area(static_cast<char *>(
              mmap(nullptr, (pages + 1) * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
    {
        mprotect(area + pages * pageSize, pageSize, PROT_NONE);
        start = area + pages * pageSize - bytes.size();
        std::memcpy(start, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    ~GuardedBytes() { munmap(area, (pages + 1) * pageSize); }
    GuardedBytes(const GuardedBytes &) = delete;
    GuardedBytes &operator=(const GuardedBytes &) = delete;

    const uchar *data() const { return reinterpret_cast<const uchar *>(start); }

private:
    std::size_t pageSize;
    std::size_t pages;
    char *area;
    char *start = nullptr;
};

// Registers `bytes` from memory and reads every page through the registration, as the help window
// does.
void registerAndRead(const QByteArray &bytes)
{
    const GuardedBytes guarded(bytes);
    const QString root = QStringLiteral("/resource-check");
    if (!QResource::registerResource(guarded.data(), root))
        return;
    for (const char *name : {"index.html", "main.html", "browser.html", "options.html", "icons/2.png"}) {
        QFile page(QStringLiteral(":/resource-check/") + QLatin1String(name));
        if (page.open(QIODevice::ReadOnly))
            page.readAll();
    }
    QResource::unregisterResource(guarded.data(), root);
}

TEST(ResourceFileCheck, TakesTheBuiltLibraries)
{
    for (const char *name : {"Kobrant.hlp", "Kobrant.dll"}) {
        const QByteArray bytes = builtFile(name);
        ASSERT_FALSE(bytes.isEmpty()) << name;
        EXPECT_TRUE(isSoundResourceFile(bytes)) << name;
    }
}

TEST(ResourceFileCheck, RefusesEveryCutOfAFile)
{
    const QByteArray whole = builtFile("Kobrant.hlp");
    ASSERT_FALSE(whole.isEmpty());
    // rcc writes the tree last, so every cut loses part of it; Qt, given one, reads past its end.
    for (qsizetype size = 0; size < whole.size(); ++size)
        EXPECT_FALSE(isSoundResourceFile(whole.left(size))) << "cut to " << size << " bytes";
    registerAndRead(whole);
}

TEST(ResourceFileCheck, WhatPassesWithADamagedTreeCanBeRead)
{
    // A read past the bytes that the check let through crashes here. The damage goes into the
    // header, the names and the tree, which Qt reads without checking.
    const QByteArray whole = builtFile("Kobrant.hlp");
    ASSERT_GT(whole.size(), 24);
    const auto namesAt = qsizetype(quint8(whole[16])) << 24 | qsizetype(quint8(whole[17])) << 16 |
                         qsizetype(quint8(whole[18])) << 8 | qsizetype(quint8(whole[19]));
    ASSERT_LT(namesAt, whole.size());
    std::mt19937 random(1000);
    std::uniform_int_distribution<qsizetype> position(namesAt, whole.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    int refused = 0;
    for (int round = 0; round < 2000; ++round) {
        QByteArray damaged = whole;
        for (int flips = 0; flips < 4; ++flips)
            damaged[position(random)] = static_cast<char>(value(random));
        if (isSoundResourceFile(damaged))
            registerAndRead(damaged);
        else
            ++refused;
    }
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, 2000) << "some damage, to hashes or times, leaves the tree sound";
}

TEST(ResourceFileCheck, RefusesABlockThatClaimsToUnpackToMoreThanMemory)
{
    QByteArray claiming = builtFile("Kobrant.hlp");
    const qsizetype frame = claiming.indexOf(QByteArray("\x28\xb5\x2f\xfd", 4));
    ASSERT_GE(frame, 0) << "rcc packs the pages with zstd";
    ASSERT_TRUE(isSoundResourceFile(claiming));
    // A single-segment frame header with an 8-byte content size of one tebibyte.
    claiming[frame + 4] = '\xe0';
    claiming.replace(frame + 5, 8, QByteArray("\0\0\0\0\0\1\0\0", 8));
    EXPECT_FALSE(isSoundResourceFile(claiming));
}

TEST(ResourceFileCheck, RefusesForeignAndLoopingFiles)
{
    EXPECT_FALSE(isSoundResourceFile(QByteArray()));
    EXPECT_FALSE(isSoundResourceFile(QByteArray("<html>a page, not a resource file</html>")));
    QByteArray wrongVersion = builtFile("Kobrant.hlp");
    ASSERT_GT(wrongVersion.size(), 8);
    wrongVersion[7] = 9;
    EXPECT_FALSE(isSoundResourceFile(wrongVersion));

    // A header and one directory node, the root, that names itself as its only child.
    QByteArray looping("qres\0\0\0\3\0\0\0\x18\0\0\0\x18\0\0\0\x18\0\0\0\0", 24);
    looping.append(QByteArray("\0\0\0\0\0\2\0\0\0\1\0\0\0\0", 14)).append(QByteArray(8, '\0'));
    EXPECT_FALSE(isSoundResourceFile(looping));
}

} // namespace
