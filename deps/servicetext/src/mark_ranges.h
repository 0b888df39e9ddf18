#pragma once

#include <cstddef>

namespace servicetext::detail {

// One run of combining marks (general categories Mn, Mc, Me), both ends included.
struct MarkRange {
    char32_t first;
    char32_t last;
};

// In code point order (mark_ranges.cpp, made by scripts/make-mark-table.py).
extern const MarkRange kMarkRanges[];
extern const std::size_t kMarkRangeCount;

} // namespace servicetext::detail
