/*
 * Checks how ConfigItem reads and writes JSON. A list writes compactly with its keys in order and
 * reads back field for field. A missing defaultsource reads as none, and any bad entry fails the
 * whole list with a json exception.
 */
#include "emulator/ConfigItem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using nlohmann::json;

TEST(ConfigItemJson, ListWritesCompactlyInKeyOrderAndReadsBack)
{
    // The second item has no defaultsource, which must be written as null.
    const std::vector<ConfigItem> items = {
        {"default.cfg", "~.cfg", "cfg\\~.cfg"},
        {std::nullopt, "\xE6\x8C\x89\xE9\x94\xAE.ini", "$\\Emu\\keys.ini"},
    };

    const std::string text = json(items).dump();

    EXPECT_EQ(text,
              R"([{"defaultsource":"default.cfg","source":"~.cfg","target":"cfg\\~.cfg"},)"
              "{\"defaultsource\":null,\"source\":\"\xE6\x8C\x89\xE9\x94\xAE.ini\",\"target\":\"$\\\\Emu\\\\keys.ini\"}]");

    const auto back = json::parse(text).get<std::vector<ConfigItem>>();
    ASSERT_EQ(back.size(), 2u);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(back[i].defaultsource, items[i].defaultsource);
        EXPECT_EQ(back[i].source, items[i].source);
        EXPECT_EQ(back[i].target, items[i].target);
    }
}

TEST(ConfigItemJson, AbsentDefaultSourceIsNoneEvenIfSetBefore)
{
    ConfigItem item{"old.cfg", "", ""};
    // get_to reads into an item that already had a defaultsource; a missing key resets it rather
    // than keeping the old value.
    json{{"source", "a.cfg"}, {"target", "b.cfg"}}.get_to(item);
    EXPECT_EQ(item.defaultsource, std::nullopt);
    EXPECT_EQ(item.source, "a.cfg");
    EXPECT_EQ(item.target, "b.cfg");
}

class ConfigItemListFailure : public ::testing::TestWithParam<const char*> {};

TEST_P(ConfigItemListFailure, FailsTheWholeList)
{
    EXPECT_THROW(json::parse(GetParam()).get<std::vector<ConfigItem>>(), json::exception);
}

// The failing lists: an entry without source or without target, a number or null where text is
// needed, and an entry that is an array.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigItemListFailure, ::testing::Values(
    R"([{"source": "a", "target": "b"}, {"target": "b"}])",
    R"([{"source": "a", "target": "b"}, {"source": "a"}])",
    R"([{"source": 1, "target": "b"}])",
    R"([{"source": "a", "target": null}])",
    R"([{"defaultsource": 5, "source": "a", "target": "b"}])",
    R"([["a", "b"]])"));

} // namespace
