/*
 * Checks which language the program's resource library picks, how its texts fall back to English,
 * and whether the German texts, captions and mnemonics are complete. The loaded library is state
 * shared by the whole process, so a test that loads one unloads it at its end, by hand or through
 * the fixture's TearDown. The application object is ensured before the first load. The German
 * tests start from the built library in German, and two of them compare lists gathered by the
 * helpers between them, which read texts and dialog templates without building a window.
 */
#include "platform/IFrameWindow.h"
#include "platform/IResourceLibrary.h"
#include "tests/support/TestApplication.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

TEST(TranslationTest, TheLanguageIsTakenFromTheFirstLocaleVariableThatIsSet)
{
    struct Case
    {
        const char *lcAll;
        const char *lcMessages;
        const char *lang;
        // The expected code; empty stands for the built-in English, which is why en_GB, C and
        // POSIX expect it as well as malformed values.
        const char *language;
    };
    // LC_ALL goes before LC_MESSAGES, and that before LANG. A variable that is set decides even
    // when it names no translation: "C" in LC_ALL gives an empty code although LC_MESSAGES asks
    // for German. An empty variable is passed over, so "" and "de_AT@euro" give "de" despite the
    // French LANG.
    const Case cases[] = {
        {"", "", "de_DE.UTF-8", "de"},
        {"", "de_AT@euro", "fr_FR.UTF-8", "de"},
        {"fr_CH", "de_DE.UTF-8", "de_DE.UTF-8", "fr"},
        {"de", "", "", "de"},
        {"C", "de_DE.UTF-8", "", ""},
        {"", "", "POSIX", ""},
        {"", "", "C.UTF-8", ""},
        {"", "", "en_GB.UTF-8", ""},
        {"", "", "", ""},
        {"", "", "../../etc", ""},
        {"", "", "d", ""},
        {"", "", "DE_de", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IResourceLibrary::languageOfLocale(c.lcAll, c.lcMessages, c.lang), QString::fromLatin1(c.language))
            << c.lcAll << " / " << c.lcMessages << " / " << c.lang;
}

// The program loads its library as the locale asks; what it set before is set again after.
TEST(TranslationTest, TheLibraryIsLoadedInTheLanguageOfTheLocale)
{
    ensureTestApplication();
    const char *const variables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // An optional keeps a variable that was unset apart from one that was set to an empty text, so
    // that the loop at the end can unset the first and put back the second.
    QList<std::optional<QByteArray>> before;
    for (const char *variable : variables)
        before.append(qEnvironmentVariableIsSet(variable) ? std::optional(qgetenv(variable)) : std::nullopt);
    // Only LC_ALL is changed for each case, since it outranks the other two whatever they hold.
    // French is a valid locale without a table, so the load still succeeds and the language stays
    // empty.
    const std::pair<const char *, const char *> cases[] = {{"de_DE.UTF-8", "de"}, {"C.UTF-8", ""}, {"fr_FR.UTF-8", ""}};
    for (const auto &[locale, language] : cases) {
        qputenv("LC_ALL", locale);
        ASSERT_TRUE(IResourceLibrary::load(QStringLiteral(KOBRANT_PROGRAM_DIR "/Kobrant.dll")));
        EXPECT_EQ(IResourceLibrary::language(), QString::fromLatin1(language)) << locale;
    }
    // The French case ran last, so this text is looked up under a locale that has no table.
    EXPECT_EQ(IResourceLibrary::loadString(402), QStringLiteral("The job has finished.")) << "no French table";
    for (qsizetype index = 0; index < before.size(); ++index) {
        if (before[index])
            qputenv(variables[index], *before[index]);
        else
            qunsetenv(variables[index]);
    }
    IResourceLibrary::unload();
}

TEST(TranslationTest, ATextTheLanguageLacksIsServedInEnglish)
{
    ensureTestApplication();
    ASSERT_TRUE(IResourceLibrary::load(QStringLiteral(KOBRANT_TRANSLATED_LIBRARY), QStringLiteral("de")));
    EXPECT_EQ(IResourceLibrary::language(), QStringLiteral("de"));
    EXPECT_EQ(IResourceLibrary::loadString(1), QStringLiteral("eins"));
    EXPECT_EQ(IResourceLibrary::loadString(2), QStringLiteral("two of %1")) << "empty in German";
    EXPECT_EQ(IResourceLibrary::loadString(3), QStringLiteral("three")) << "missing in German";
    EXPECT_TRUE(IResourceLibrary::loadString(4).isEmpty());

    // Loads over the German library without an unload between; text 1 then turns from "eins" to
    // "one", so nothing of the earlier language may linger.
    ASSERT_TRUE(IResourceLibrary::load(QStringLiteral(KOBRANT_TRANSLATED_LIBRARY), QStringLiteral("fr")));
    EXPECT_TRUE(IResourceLibrary::language().isEmpty()) << "the library has no French table";
    EXPECT_EQ(IResourceLibrary::loadString(1), QStringLiteral("one"));
    IResourceLibrary::unload();
}

// The placeholders of a text, each number as often as it occurs, in order of their numbers.
QStringList placeholders(const QString &text)
{
    QStringList found;
    static const QRegularExpression pattern(QStringLiteral("%[0-9]+"));
    for (const QRegularExpressionMatch &match : pattern.globalMatch(text))
        found.append(match.captured());
    // The sort compares text, so "%10" comes before "%2". That is enough here, as both sides of a
    // comparison are sorted alike: "%2 of %1" and "%1 von %2" both give "%1", "%2".
    std::ranges::sort(found);
    return found;
}

// The translatable texts of every dialog template of the loaded library.
QStringList templateCaptions()
{
    QStringList captions;
    QDirIterator templates(QStringLiteral(":/kobrant/dialogs"), {QStringLiteral("*.ui")}, QDir::Files);
    while (templates.hasNext()) {
        QFile file(templates.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader reader(&file);
        // readNextStartElement() also returns false at each closing tag, so the loop goes on until
        // the document ends or an error stops the reader. The body must therefore check
        // isStartElement() itself.
        while (reader.readNextStartElement() || !reader.atEnd()) {
            // Texts marked notr="true" are not meant for translation and would otherwise be
            // reported as missing.
            if (reader.isStartElement() && reader.name() == QLatin1String("string") &&
                reader.attributes().value(QLatin1String("notr")) != QLatin1String("true")) {
                const QString text = reader.readElementText();
                if (!text.trimmed().isEmpty() && !captions.contains(text))
                    captions.append(text);
            }
        }
    }
    return captions;
}

class GermanTest : public testing::Test
{
protected:
    // The language is checked apart from the load, because a load succeeds in English when the
    // language asked for has no table.
    void SetUp() override
    {
        ensureTestApplication();
        ASSERT_TRUE(loadBuiltResourceLibrary(QStringLiteral("de")));
        ASSERT_EQ(IResourceLibrary::language(), QStringLiteral("de"));
    }
    void TearDown() override { IResourceLibrary::unload(); }
};

// New English texts are translated when they join the table: the failure names what is missing.
TEST_F(GermanTest, EveryEnglishTextHasAGermanOneWithTheSamePlaceholders)
{
    // Both tables are read directly: loadString() would answer with the English text where the
    // German one is missing and so hide the gap.
    const QHash<int, QString> english = IResourceLibrary::readStringTable(IResourceLibrary::stringTablePath({}));
    const QHash<int, QString> german = IResourceLibrary::readStringTable(IResourceLibrary::stringTablePath("de"));
    // An empty or unread table would let the loop below pass without comparing anything.
    ASSERT_GT(english.size(), 100);
    QList<int> numbers = english.keys();
    // The keys of a QHash come in no fixed order; sorted, the numbers in a failure message are
    // easy to find.
    std::ranges::sort(numbers);
    QStringList missing;
    QStringList otherPlaceholders;
    for (const int number : numbers) {
        const QString translated = german.value(number);
        // A number is reported for the first check it fails. The trailing blank counts because a
        // text that ends in one may have something appended to it.
        if (translated.trimmed().isEmpty())
            missing.append(QString::number(number));
        else if (placeholders(translated) != placeholders(english.value(number)))
            otherPlaceholders.append(QString::number(number));
        else if (english.value(number).endsWith(QLatin1Char(' ')) != translated.endsWith(QLatin1Char(' ')))
            otherPlaceholders.append(QString::number(number) + QStringLiteral(" (its trailing blank)"));
    }
    EXPECT_TRUE(missing.isEmpty()) << "no German text for " << missing.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(otherPlaceholders.isEmpty())
        << "placeholders differ in " << otherPlaceholders.join(QStringLiteral(", ")).toStdString();
    // The other direction: a German text whose number is gone from the English table is a
    // leftover.
    for (auto text = german.cbegin(); text != german.cend(); ++text)
        EXPECT_TRUE(english.contains(text.key())) << "German text " << text.key() << " has no English one";
}

TEST_F(GermanTest, EveryCaptionAndToolTipOfTheTemplatesHasAGermanOne)
{
    QFile table(QStringLiteral(":/kobrant/captions/de.txt"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    QStringList translated;
    // Each line holds the English caption, a tab and the German one. A line without a tab, or with
    // only blanks after it, yields an empty second part and does not count as translated.
    for (const QString &line : QString::fromUtf8(table.readAll()).split(QLatin1Char('\n')))
        if (line.section(QLatin1Char('\t'), 1).trimmed().size() > 0)
            translated.append(line.section(QLatin1Char('\t'), 0, 0));
    const QStringList captions = templateCaptions();
    ASSERT_GT(captions.size(), 50);
    QStringList missing;
    for (const QString &caption : captions)
        if (!translated.contains(caption))
            missing.append(QLatin1Char('"') + caption + QLatin1Char('"'));
    EXPECT_TRUE(missing.isEmpty()) << "no German caption for " << missing.join(QStringLiteral(", ")).toStdString();
}

TEST_F(GermanTest, TheTemplatesAndQtsOwnButtonsShowInGerman)
{
    IFrameWindow options(200);
    QStringList buttons;
    for (const QAbstractButton *button : options.widget()->findChildren<QAbstractButton *>())
        buttons.append(button->text());
    EXPECT_TRUE(buttons.contains(QStringLiteral("Abbre&chen"))) << buttons.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("&Sichern"))) << buttons.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"))
        << "Qt's German texts come from the Debian package qt6-translations-l10n";
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:")) << "file dialogs";

    // Qt's own texts must follow the library back to English, not only the program's captions.
    IResourceLibrary::unload();
    ASSERT_TRUE(loadBuiltResourceLibrary());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    IFrameWindow english(200);
    // Without this the German captions gathered above would stay in the list and in the failure
    // message.
    buttons.clear();
    for (const QAbstractButton *button : english.widget()->findChildren<QAbstractButton *>())
        buttons.append(button->text());
    EXPECT_TRUE(buttons.contains(QStringLiteral("Ca&ncel"))) << buttons.join(QLatin1Char('|')).toStdString();
}

// The letter after the "&" of a caption, lower case; none for a caption without one.
QChar mnemonicOf(const QString &caption)
{
    // A doubled "&&" shows a plain ampersand, so the search skips both characters: in "A && &B" it
    // finds the pair at 2, goes on from 4, and returns "b" from the "&" at 5. A lone "&" at the
    // end has no letter after it and ends the loop.
    for (qsizetype at = caption.indexOf(QLatin1Char('&')); at >= 0 && at + 1 < caption.size();
         at = caption.indexOf(QLatin1Char('&'), at + 2)) {
        if (caption[at + 1] != QLatin1Char('&'))
            return caption[at + 1].toLower();
    }
    return {};
}

TEST_F(GermanTest, NoTwoControlsOfAWindowShareAMnemonic)
{
    for (const int templateId : {100, 200, 300}) {
        IFrameWindow window(templateId);
        // Made anew for each window, since the same letter may serve in two different windows.
        QHash<QChar, QString> taken;
        for (const QWidget *control : window.widget()->findChildren<QWidget *>()) {
            const auto *button = qobject_cast<const QAbstractButton *>(control);
            const auto *label = qobject_cast<const QLabel *>(control);
            // A label's mnemonic works only through its buddy, so a label without one takes no
            // letter.
            const QString caption = button != nullptr                               ? button->text()
                                    : label != nullptr && label->buddy() != nullptr ? label->text()
                                                                                    : QString();
            const QChar letter = mnemonicOf(caption);
            if (letter.isNull())
                continue;
            EXPECT_FALSE(taken.contains(letter)) << "template " << templateId << ": \"" << caption.toStdString()
                                                 << "\" and \"" << taken.value(letter).toStdString() << "\"";
            taken.insert(letter, caption);
        }
        // Guards against a window whose captions were not found, which would pass with no letters
        // compared.
        EXPECT_GT(taken.size(), 3) << "template " << templateId;
    }
}

} // namespace
