#pragma once

#include <cstddef>

namespace servicetext::detail {

// How a code point takes part in grapheme clusters: the Grapheme_Cluster_Break values
// of Unicode's text segmentation, Extended_Pictographic, and the Hangul syllables as
// one value (LV or LVT by their place in the block). A code point drawn as nothing
// counts as Extend (scripts/make-cluster-table.pl says which).
enum class Cluster : unsigned char {
    Other,
    CR,
    LF,
    Control,
    Extend,
    Zwj,
    RegionalIndicator,
    Prepend,
    SpacingMark,
    L,
    V,
    T,
    Lv,
    Lvt,
    HangulSyllable,
    Pictographic,
};

// One run of code points of a value other than Other, both ends included.
struct ClusterRange {
    char32_t first;
    char32_t last;
    Cluster cluster;
};

// In code point order (cluster_ranges.cpp, made by scripts/make-cluster-table.pl).
extern const ClusterRange kClusterRanges[];
extern const std::size_t kClusterRangeCount;

} // namespace servicetext::detail
