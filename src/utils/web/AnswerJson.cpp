#include "utils/web/AnswerJson.h"

#include "utils/web/JsonDepth.h"

#include <fmt/format.h>

namespace answerjson {

nlohmann::json parse(std::string_view text)
{
    std::size_t values = 0;
    const auto count = [&values](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        using Event = nlohmann::json::parse_event_t;
        if (event == Event::object_end || event == Event::array_end)
            return true;
        // `depth` counts the arrays and objects around the one that starts.
        if ((event == Event::object_start || event == Event::array_start) && depth >= jsondepth::kMaxAnswerDepth)
            throw nlohmann::json::out_of_range::create(
                406, fmt::format("answer nested more than {} levels deep", jsondepth::kMaxAnswerDepth), nullptr);
        if (++values > kMaxAnswerValues)
            throw nlohmann::json::out_of_range::create(
                406, fmt::format("answer holding more than {} values", kMaxAnswerValues), nullptr);
        return true;
    };
    return nlohmann::json::parse(text, count);
}

} // namespace answerjson
