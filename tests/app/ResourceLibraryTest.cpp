#include "platform/IResourceLibrary.h"
#include "tests/support/TestApplication.h"

#include <QFile>

#include <gtest/gtest.h>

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

} // namespace
