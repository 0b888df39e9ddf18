// Strings of any length in the service's answers: every one is bounded where the
// answer is read, texts cut after their start, addresses refused.

#include "fixtures.h"

#include "emulator/ConfigItem.h"

#include "utils/web/Envelope.h"
#include <servicetext/ServiceText.h>
#include "utils/web/apifox/Game.h"
#include "utils/web/apifox/Readers.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>

namespace {

using nlohmann::json;
using servicetext::kServiceTextLimit;

const std::string kEllipsis = "\xE2\x80\xA6";
const std::string kHan = "\xE6\xB8\xB8"; // one character, three bytes

std::string repeated(const std::string& piece, size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string read(const std::string& text)
{
    std::string out = "before";
    apifox::readValue(json(text), out);
    return out;
}

struct BoundCase {
    const char* name;
    std::string text;
    std::string expected;
};

void PrintTo(const BoundCase& c, std::ostream* out)
{
    *out << c.name;
}

class ServiceTextBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(ServiceTextBound, ReadsTheTextBounded)
{
    const std::string out = read(GetParam().text);
    EXPECT_EQ(out.size(), GetParam().expected.size());
    EXPECT_TRUE(out == GetParam().expected) << out.substr(0, 80);
}

const size_t kMiB = size_t(1) << 20;
const std::string kLimitAscii(kServiceTextLimit, 'a');
const std::string kAddressStart = "http://127.0.0.1:8780/files/";
const std::string kAcute = "\xCC\x81"; // U+0301, a combining mark

INSTANTIATE_TEST_SUITE_P(Cases, ServiceTextBound, ::testing::Values(
    BoundCase{"short_text_whole", "魂斗罗 Contra", "魂斗罗 Contra"},
    BoundCase{"limit_in_characters_not_bytes", repeated(kHan, kServiceTextLimit), repeated(kHan, kServiceTextLimit)},
    BoundCase{"one_character_more_is_cut", kLimitAscii + "b", kLimitAscii + kEllipsis},
    BoundCase{"megabyte_text_keeps_its_start", repeated(kHan, kMiB), repeated(kHan, kServiceTextLimit) + kEllipsis},
    BoundCase{"sixteen_mebibytes", std::string(16 * kMiB, 'x'), std::string(kServiceTextLimit, 'x') + kEllipsis},
    // U+1F3AE takes two UTF-16 units, straddling the limit: it goes whole.
    BoundCase{"never_inside_a_surrogate_pair", std::string(kServiceTextLimit - 1, 'a') + "\xF0\x9F\x8E\xAE" + "tail",
              std::string(kServiceTextLimit - 1, 'a') + kEllipsis},
    // "e" followed by a combining acute accent right at the limit: the letter goes with its mark.
    BoundCase{"never_before_a_combining_mark", std::string(kServiceTextLimit - 1, 'a') + "e\xCC\x81" + "tail",
              std::string(kServiceTextLimit - 1, 'a') + kEllipsis},
    BoundCase{"address_at_the_limit_whole", kAddressStart + std::string(kServiceTextLimit - kAddressStart.size(), 'a'),
              kAddressStart + std::string(kServiceTextLimit - kAddressStart.size(), 'a')},
    BoundCase{"long_address_refused", kAddressStart + std::string(kMiB, 'a'), ""},
    BoundCase{"long_service_path_refused", "/images/shot/" + std::string(kMiB, 'a'), ""},
    BoundCase{"text_mentioning_an_address_cut", "see http://" + std::string(kMiB, 'a'),
              "see http://" + std::string(kServiceTextLimit - 11, 'a') + kEllipsis},
    // What a text costs to lay out: marks stacked on one letter beyond those any
    // writing uses are dropped, however short the text.
    BoundCase{"stacked_marks_dropped", "A" + repeated(kAcute, 3000) + "B",
              "A" + repeated(kAcute, servicetext::kMarksPerCharacter) + "B"},
    BoundCase{"marks_leading_the_text_dropped", repeated(kAcute, 3000), repeated(kAcute, servicetext::kMarksPerCharacter)},
    BoundCase{"every_letter_keeps_its_marks", repeated("e\xCC\xA3\xCC\x82", 3000),
              repeated("e\xCC\xA3\xCC\x82", kServiceTextLimit / 3) + kEllipsis},
    BoundCase{"vietnamese_whole", "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t e\xCC\xA3\xCC\x82",
              "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t e\xCC\xA3\xCC\x82"},
    BoundCase{"address_losing_marks_refused", kAddressStart + "e" + repeated(kAcute, 5), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// What a character costs to lay out is bounded per character as drawn: its marks, and
// all its code points, with the characters drawn as nothing (which the layout drops,
// stacking the marks behind them on the character before) counted in it. A run that
// the segmentation keeps as one character however long keeps its first code points.
const std::string kWordJoiner = "\u2060";
const std::string kNonJoiner = "\u200C";
const std::string kSoftHyphen = "\u00AD";
const std::string kRightToLeftMark = "\u200F";
const std::string kZwj = "\u200D";
const std::string kMan = "\U0001F468";
const std::string kRegionalU = "\U0001F1FA";
const size_t kKept = servicetext::kCodePointsPerCharacter;
const size_t kMarks = servicetext::kMarksPerCharacter;

// "A", then a mark and the invisible character after it 1365 times, then "B": the
// letter keeps its first marks, and its invisible characters up to the bound.
BoundCase marksBehind(const char* name, const std::string& invisible)
{
    return {name, "A" + repeated(kAcute + invisible, 1365) + "B",
            "A" + repeated(kAcute + invisible, kMarks) + repeated(invisible, kKept - 1 - 2 * kMarks) + "B"};
}

INSTANTIATE_TEST_SUITE_P(AsDrawn, ServiceTextBound, ::testing::Values(
    marksBehind("marks_behind_word_joiners", kWordJoiner),
    marksBehind("marks_behind_non_joiners", kNonJoiner),
    marksBehind("marks_behind_soft_hyphens", kSoftHyphen),
    marksBehind("marks_behind_bidi_marks", kRightToLeftMark),
    // The combining grapheme joiner, variation selectors and Mongolian free variation
    // selectors are marks themselves.
    BoundCase{"grapheme_joiners", "A" + repeated("\u034F", 3000) + "B", "A" + repeated("\u034F", kMarks) + "B"},
    BoundCase{"variation_selectors", "A" + repeated("\uFE0F", 3000) + "B", "A" + repeated("\uFE0F", kMarks) + "B"},
    BoundCase{"mongolian_variation_selectors", "\u1820" + repeated("\u180B", 3000) + "B",
              "\u1820" + repeated("\u180B", kMarks) + "B"},
    BoundCase{"bidi_overrides", "A" + repeated("\u202E", 3000) + "B", "A" + repeated("\u202E", kKept - 1) + "B"},
    BoundCase{"tag_characters", "A" + repeated("\U000E0041", 3000) + "B", "A" + repeated("\U000E0041", kKept - 1) + "B"},
    BoundCase{"emoji_modifiers", "\U0001F44D" + repeated("\U0001F3FB", 3000) + "B",
              "\U0001F44D" + repeated("\U0001F3FB", kKept - 1) + "B"},
    BoundCase{"emoji_joined_without_end", repeated(kMan + kZwj, 3000) + kMan + "B", repeated(kMan + kZwj, kKept / 2) + "B"},
    BoundCase{"hangul_jamo_run", repeated("\u1100", 3000) + "B", repeated("\u1100", kKept) + "B"},
    BoundCase{"prepended_concatenation_marks", repeated("\u0600", 3000) + "AB", repeated("\u0600", kKept) + "B"},
    BoundCase{"invisible_characters_leading_the_text", repeated(kWordJoiner, 3000) + "B", repeated(kWordJoiner, kKept) + "B"},
    // Regional indicators pair into flags, each a character of its own: only the
    // length bound cuts them, between two flags.
    BoundCase{"regional_indicators_pair_up", repeated(kRegionalU, 3000), repeated(kRegionalU, kServiceTextLimit / 2) + kEllipsis},
    // What writings and emoji use stays whole.
    BoundCase{"family_with_skin_tones_whole",
              "\U0001F468\U0001F3FB\u200D\U0001F469\U0001F3FB\u200D\U0001F467\U0001F3FB\u200D\U0001F466\U0001F3FB",
              "\U0001F468\U0001F3FB\u200D\U0001F469\U0001F3FB\u200D\U0001F467\U0001F3FB\u200D\U0001F466\U0001F3FB"},
    BoundCase{"flag_of_tags_whole", "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F",
              "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"},
    BoundCase{"scripts_whole", "\uD55C\uAD6D\uC5B4 \u1100\u1161\u11A8 \u0915\u094D\u0937\u0924\u094D\u0930\u093F "
                               "\u0E17\u0E35\u0E48 \u0F66\u0F92\u0FB2\u0F74\u0F56",
              "\uD55C\uAD6D\uC5B4 \u1100\u1161\u11A8 \u0915\u094D\u0937\u0924\u094D\u0930\u093F "
              "\u0E17\u0E35\u0E48 \u0F66\u0F92\u0FB2\u0F74\u0F56"},
    // A character as drawn that would pass the length bound goes whole.
    BoundCase{"never_inside_an_emoji_sequence", std::string(kServiceTextLimit - 2, 'a') + "\U0001F44D\U0001F3FB" + "tail",
              std::string(kServiceTextLimit - 2, 'a') + kEllipsis},
    BoundCase{"never_before_an_invisible_character", std::string(kServiceTextLimit - 1, 'a') + "e" + kWordJoiner + "tail",
              std::string(kServiceTextLimit - 1, 'a') + kEllipsis}),
    [](const auto& info) { return std::string(info.param.name); });

// Every string of a record, at any depth (lists, nested records), comes bounded.
TEST(ServiceTextRecords, EveryStringOfAnAnswerIsBounded)
{
    const std::string text(kMiB, 'n');
    json game = webtest::minimalGame();
    game["allscreens"] = {"/images/shot/" + text};
    game["description"] = text;
    game["gamename"] = text;
    game["size"] = text;
    const json answer = {
        {"categorygroup", {{{"count", text}, {"id", text}, {"name", text}}}},
        {"emulatorgroup", json::array()},
        {"gamelist", {game}},
        {"languagegroup", json::array()},
        {"msg", text},
        {"status", 1},
    };
    const auto list = answer.get<apifox::GameList>();
    const std::string cut = std::string(kServiceTextLimit, 'n') + kEllipsis;
    EXPECT_EQ(list.msg, cut);
    EXPECT_EQ(list.categorygroup.at(0).name, cut);
    EXPECT_EQ(list.categorygroup.at(0).count, cut);
    const apifox::Game& read = list.gamelist.at(0);
    EXPECT_EQ(read.gamename, cut);
    EXPECT_EQ(read.description, cut);
    EXPECT_EQ(read.size, cut);
    EXPECT_EQ(read.allscreens, std::vector<std::string>{""}) << "a long address is refused, not cut";
}

// An emulator's configuration items come in the same answers (and back from the
// library, which keeps them as that JSON).
TEST(ServiceTextRecords, ConfigurationItemsAreBounded)
{
    const std::string text(kMiB, 'c');
    const auto item = json{{"defaultsource", text}, {"source", text}, {"target", text}}.get<ConfigItem>();
    const std::string cut = std::string(kServiceTextLimit, 'c') + kEllipsis;
    EXPECT_EQ(item.defaultsource, cut);
    EXPECT_EQ(item.source, cut);
    EXPECT_EQ(item.target, cut);
}

TEST(ServiceTextRecords, TheFailureMessageOfAnAnswerIsBounded)
{
    const json answer = {{"status", -3}, {"msg", repeated(kHan, 16 * kMiB / 3)}};
    std::string text;
    EXPECT_EQ(envelope::result(answer, true, text), -3);
    EXPECT_EQ(text, repeated(kHan, kServiceTextLimit) + kEllipsis);
}

} // namespace
