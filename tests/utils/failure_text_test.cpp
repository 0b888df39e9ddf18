// What counts as blank, and the words a failure is told in, which never are.

#include "utils/BlankText.h"
#include "utils/FailureText.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

// One table row. The name also becomes the generated test name, so it must be a valid test name
// and unique in the suite.
struct BlankCase {
    const char* name;
    // UTF-16, so an unpaired surrogate and a character outside the basic plane can be written as
    // they are.
    const char16_t* text;
    bool blank;
};

class Blank : public ::testing::TestWithParam<BlankCase> {};

TEST_P(Blank, OnlyTextThatDrawsACharacterIsNotBlank)
{
    // fromUtf16 with no length reads up to the terminating zero.
    EXPECT_EQ(isBlank(QString::fromUtf16(GetParam().text)), GetParam().blank);
}

// The blank rows show that whitespace, zero-width and format characters, a combining mark with no
// base or with only a space under it, fillers and controls all draw nothing. The other rows show
// that one visible letter, digit, punctuation mark, surrogate-paired emoji or private-use
// character anywhere makes the text non-blank.
INSTANTIATE_TEST_SUITE_P(
    Texts, Blank,
    ::testing::Values(BlankCase{"Empty", u"", true},
                      BlankCase{"Spaces", u"   ", true},
                      BlankCase{"TabsAndLineBreaks", u"\t\r\n\u2028", true},
                      BlankCase{"IdeographicSpace", u"\u3000\u3000", true},
                      BlankCase{"NoBreakAndThinSpaces", u"\u00A0\u2009\u202F", true},
                      BlankCase{"ZeroWidthSpace", u"\u200B", true},
                      BlankCase{"WordJoiner", u"\u2060", true},
                      BlankCase{"SoftHyphen", u"\u00AD", true},
                      BlankCase{"ByteOrderMarkAndDirectionMarks", u"\uFEFF\u200E\u202E", true},
                      BlankCase{"LoneCombiningMark", u"\u0301", true},
                      BlankCase{"MarkAfterSpace", u" \u20DD", true},
                      BlankCase{"HangulFillers", u"\u3164\u115F\uFFA0", true},
                      BlankCase{"BrailleBlank", u"\u2800", true},
                      BlankCase{"ControlCharacters", u"\u0001\u007F", true},
                      BlankCase{"LoneSurrogate", u"\xD800", true},
                      BlankCase{"Letter", u"a", false},
                      BlankCase{"NameInSpaces", u"  魂斗罗  ", false},
                      BlankCase{"LetterWithMark", u"e\u0301", false},
                      BlankCase{"Digit", u"\u3000" u"7", false},
                      BlankCase{"Punctuation", u"\u200B-", false},
                      BlankCase{"Emoji", u"\U0001F3AE", false},
                      BlankCase{"PrivateUse", u"\uE000", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FailureWords, OwnWordsStandAsTheyAre)
{
    EXPECT_EQ(FailureText(QStringLiteral("磁盘空间不足")).words(), QStringLiteral("磁盘空间不足"));
}

// Words that came out blank are no failure to show: the general words stand in, and
// the log names the line that made them, for the developer to find.
TEST(FailureWords, BlankOwnWordsSayTheActionFailedAndTheLogSaysWhere)
{
    // The capture spans both passes, so each search runs over everything logged so far.
    const testsupport::LogCapture log("%L|%v");
    // A null string and a mix of space, zero-width space and ideographic space: both must fall
    // back to the general words.
    for (const QString& blank : {QString(), QStringLiteral(" \u200B\u3000")}) {
        // Both passes construct at the same source line, so both expect the same file:line, and
        // moving the constructor off the next line breaks the check.
        const int line = __LINE__ + 1;
        const FailureText failure(blank);
        EXPECT_EQ(failure.words(), QStringLiteral("操作没有成功（原因不明）"));
        EXPECT_NE(log.text().find("failure_text_test.cpp:" + std::to_string(line)), std::string::npos) << log.text();
    }
}

TEST(FailureWords, WordsFromOutsideGiveWayToTheOwnWhenBlank)
{
    // The second argument is the fallback, used only when the first words are blank.
    const FailureText otherwise(QStringLiteral("服务器未能完成请求"));
    EXPECT_EQ(FailureText(QStringLiteral("维护中"), otherwise).words(), QStringLiteral("维护中"));
    // A word joiner plus a soft hyphen counts as blank, as in the table above, so the fallback
    // wins.
    EXPECT_EQ(FailureText(QStringLiteral("\u2060\u00AD"), otherwise).words(), QStringLiteral("服务器未能完成请求"));
    // Bytes given to fromUtf8 pass through the same blank test before the fallback is chosen.
    EXPECT_EQ(FailureText::fromUtf8("\xE3\x80\x80", otherwise).words(), QStringLiteral("服务器未能完成请求"));
}

} // namespace
