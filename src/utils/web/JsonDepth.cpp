#include "utils/web/JsonDepth.h"

#include <utility>
#include <vector>

namespace jsondepth {

bool textNestsDeeperThan(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

bool valueNestsDeeperThan(const nlohmann::json& value, int limit)
{
    std::vector<std::pair<const nlohmann::json*, int>> pending{{&value, value.is_structured() ? 1 : 0}};
    while (!pending.empty()) {
        const auto [current, depth] = pending.back();
        pending.pop_back();
        if (depth > limit)
            return true;
        for (const auto& member : *current) {
            if (member.is_structured())
                pending.emplace_back(&member, depth + 1);
        }
    }
    return false;
}

} // namespace jsondepth
