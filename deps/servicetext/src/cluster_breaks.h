#pragma once

#include "cluster_ranges.h"

namespace servicetext::detail {

// The value of the code point (Other for those the table leaves out; a Hangul
// syllable as Lv or Lvt).
Cluster clusterOf(char32_t code);

// Finds where the grapheme clusters of a text begin, one code point after the other,
// by the rules of Unicode's text segmentation for extended grapheme clusters (GB3 to
// GB13 and GB999), on the values of clusterOf.
class ClusterBreaks {
public:
    // True when the code point of that value begins a cluster (the first one does).
    bool startsCluster(Cluster next);

private:
    bool first_ = true;
    Cluster previous_ = Cluster::Other;
    bool inPictographic_ = false;      // after a pictographic and the Extend after it
    bool zwjAfterPictographic_ = false; // the previous is a ZWJ that ended such a run
    bool oddIndicator_ = false;        // the previous is the first of a pair of regional indicators
};

} // namespace servicetext::detail
