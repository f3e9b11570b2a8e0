#include "platform/IEntryField.h"

#include "platform/IFrameWindow.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The main window's directory field: bytes that are no UTF-8 show with a replacement character
// and come back as they were given until the text changes; then the text counts, in UTF-8.
TEST(IEntryFieldTest, GivenBytesComeBackUntilTheTextChanges)
{
    const ProgramStateGuard programState;
    IFrameWindow window(100);
    IEntryField field(window, 103);

    field.setBytes("/srv/caf\xe9");
    EXPECT_EQ(field.text(), QStringLiteral("/srv/caf\uFFFD"));
    EXPECT_EQ(field.bytes(), "/srv/caf\xe9");

    QTest::keyClick(field.widget(), Qt::Key_End);
    QTest::keyClicks(field.widget(), "/");
    field.widget()->insert(QStringLiteral("é"));
    EXPECT_EQ(field.bytes(), "/srv/caf\xef\xbf\xbd/\xc3\xa9");

    field.setBytes("/srv/\xd0\xb4\xd0\xb0");
    EXPECT_EQ(field.text(), QStringLiteral("/srv/да"));
    field.setText(QStringLiteral("/other"));
    EXPECT_EQ(field.bytes(), "/other");
}

} // namespace
