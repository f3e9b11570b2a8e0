#include "platform/ResourceFileCheck.h"

#include <QFile>
#include <QResource>

#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray builtFile(const char *name)
{
    QFile file(QStringLiteral(KOBRANT_PROGRAM_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Registers `bytes` from memory and reads a page through the registration, as the help window does.
void registerAndRead(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const QString root = QStringLiteral("/resource-check");
    if (!QResource::registerResource(data, root))
        return;
    QFile page(QStringLiteral(":/resource-check/index.html"));
    if (page.open(QIODevice::ReadOnly))
        page.readAll();
    QResource::unregisterResource(data, root);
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
    // rcc writes the tree last, so every cut loses part of it.
    for (qsizetype size = 0; size < whole.size(); ++size)
        EXPECT_FALSE(isSoundResourceFile(whole.left(size))) << "cut to " << size << " bytes";
}

TEST(ResourceFileCheck, WhatPassesWithADamagedTreeCanBeRead)
{
    // Run under AddressSanitizer, a read past the bytes that the check let through fails here. The
    // damage goes into the header, the names and the tree, which Qt reads without checking.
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
        // The damage stays inside a buffer of its own exact size.
        const QByteArray exact(damaged.constData(), damaged.size());
        if (isSoundResourceFile(exact))
            registerAndRead(exact);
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
    EXPECT_FALSE(isSoundResourceFile("<html>a page, not a resource file</html>"));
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
