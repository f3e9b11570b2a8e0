#include "platform/IStaticText.h"

#include "platform/IFrameWindow.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"

#include <QAccessible>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What assistive technology reads of a label: its accessible name and description as the
// accessibility bus gets them.
struct ReadLabel
{
    QString name;
    QString description;

    bool operator==(const ReadLabel &) const = default;
};

void PrintTo(const ReadLabel &read, std::ostream *out)
{
    *out << '"' << read.name.toStdString() << "\" / \"" << read.description.toStdString() << '"';
}

ReadLabel readOut(QLabel *label)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
    return {accessible->text(QAccessible::Name), accessible->text(QAccessible::Description)};
}

QLabel *labelNamed(IFrameWindow &window, const char *objectName)
{
    return window.widget()->findChild<QLabel *>(QString::fromLatin1(objectName));
}

class IStaticTextTest : public testing::Test
{
protected:
    const ProgramStateGuard programState;
};

// The browser's template: labels named for what they tell, with texts that change, and a hint
// that only the template sets.
TEST_F(IStaticTextTest, ALabelWithANameOfItsOwnIsDescribedByWhatItShows)
{
    IFrameWindow owner(100);
    IFrameWindow browser(300, &owner);
    EXPECT_EQ(readOut(labelNamed(browser, "hintText")),
              (ReadLabel{"How to mark", "Open a folder to see what it holds. Press Enter or double-click an entry to "
                                        "mark it for the restore, or to clear its mark."}));

    IStaticText marked(browser, 308);
    IStaticText count(browser, 307);
    EXPECT_EQ(readOut(labelNamed(browser, "markedText")), (ReadLabel{"What is marked", "Nothing marked"}));
    marked.setText(QStringLiteral("2 directories, 3 files, 4.0 KB"));
    count.setText(QStringLiteral("4 found"));
    EXPECT_EQ(readOut(labelNamed(browser, "markedText")),
              (ReadLabel{"What is marked", "2 directories, 3 files, 4.0 KB"}));
    EXPECT_EQ(readOut(labelNamed(browser, "searchCount")), (ReadLabel{"Search result count", "4 found"}));
}

TEST_F(IStaticTextTest, ALabelWithoutANameIsNamedByItsTextAsItChanges)
{
    auto label = std::make_unique<QLabel>(QStringLiteral("Loading"));
    IStaticText text(label.get());
    EXPECT_EQ(readOut(label.get()).name, QStringLiteral("Loading"));
    text.setText(QStringLiteral("3 found"));
    EXPECT_EQ(readOut(label.get()).name, QStringLiteral("3 found"));
}

// The "&" that marks a label's shortcut is no part of what it says.
TEST_F(IStaticTextTest, AShortcutLabelReadsWithoutItsAmpersand)
{
    IFrameWindow window(100);
    EXPECT_EQ(readOut(labelNamed(window, "directoryLabel")).name, QStringLiteral("Restore into:"));
}

} // namespace
