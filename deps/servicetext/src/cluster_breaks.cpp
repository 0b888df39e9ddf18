/*
 * Tells, one code point at a time, where grapheme clusters begin. clusterOf looks each code point
 * up in the sorted range table and splits Hangul syllables into LV or LVT.
 * ClusterBreaks::startsCluster must be fed those values in text order. It keeps the previous value
 * plus the emoji and flag state that the pair rules in joined cannot see.
 */
#include "cluster_breaks.h"

#include <algorithm>

namespace servicetext::detail {

namespace {

constexpr char32_t kHangulFirst = 0xAC00;
// Each LV syllable is followed by its 27 LVT ones, so 0xAC00 is LV, 0xAC01 is LVT and 0xAC1C (28
// on) is LV again.
constexpr char32_t kHangulTrailings = 28;  // an LV syllable and its 27 LVT ones

bool isControl(Cluster c)
{
    return c == Cluster::Control || c == Cluster::CR || c == Cluster::LF;
}

// Whether the clusters may not break between the two (GB3 to GB9b; GB11 to GB13 need
// more than the two and are the caller's).
bool joined(Cluster previous, Cluster next)
{
    using C = Cluster;
    // CR LF is tested before the control rule, which would otherwise break between them.
    if (previous == C::CR && next == C::LF)
        return true;
    if (isControl(previous) || isControl(next))
        return false;
    if (previous == C::L && (next == C::L || next == C::V || next == C::Lv || next == C::Lvt))
        return true;
    if ((previous == C::Lv || previous == C::V) && (next == C::V || next == C::T))
        return true;
    if ((previous == C::Lvt || previous == C::T) && next == C::T)
        return true;
    return next == C::Extend || next == C::Zwj || next == C::SpacingMark || previous == C::Prepend;
}

} // namespace

Cluster clusterOf(char32_t code)
{
    const auto* end = kClusterRanges + kClusterRangeCount;
    const auto* range = std::upper_bound(kClusterRanges, end, code,
                                         [](char32_t c, const ClusterRange& r) { return c < r.first; });
    // upper_bound gives the first range starting past the code, so only the range before it can
    // hold the code.
    if (range == kClusterRanges || code > (range - 1)->last)
        return Cluster::Other;
    const Cluster cluster = (range - 1)->cluster;
    if (cluster != Cluster::HangulSyllable)
        return cluster;
    return (code - kHangulFirst) % kHangulTrailings == 0 ? Cluster::Lv : Cluster::Lvt;
}

bool ClusterBreaks::startsCluster(Cluster next)
{
    bool starts = first_;
    if (!first_) {
        // A ZWJ that ended a pictographic run, with its Extends, joins the next pictographic.
        const bool emojiJoined = previous_ == Cluster::Zwj && zwjAfterPictographic_ && next == Cluster::Pictographic;
        const bool flagJoined =
            previous_ == Cluster::RegionalIndicator && oddIndicator_ && next == Cluster::RegionalIndicator;
        starts = !joined(previous_, next) && !emojiJoined && !flagJoined;
    }
    zwjAfterPictographic_ = next == Cluster::Zwj && inPictographic_;
    inPictographic_ = next == Cluster::Pictographic || (next == Cluster::Extend && inPictographic_);
    // The state flips on each indicator in a run: for RI RI RI it is true, false, true, so the
    // third indicator starts a new flag.
    oddIndicator_ = next == Cluster::RegionalIndicator && !(previous_ == Cluster::RegionalIndicator && oddIndicator_);
    previous_ = next;
    first_ = false;
    return starts;
}

} // namespace servicetext::detail
