/*
 * Checks how deeply a parsed JSON value nests, using an explicit stack of (value, depth) pairs, so
 * the check itself uses no call stack per level.
 */
#include "utils/web/JsonDepth.h"

#include <utility>
#include <vector>

namespace jsondepth {

bool valueNestsDeeperThan(const nlohmann::json& value, int limit)
{
    // A scalar root starts at depth 0 and an array or object at 1. Example: [[1]] pushes its inner
    // array at depth 2, so with a limit of 1 the function returns true.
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
