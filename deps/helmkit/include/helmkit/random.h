#pragma once

#include <string>

namespace helmkit {

// Every call seeds an engine of its own from std::random_device, so these may
// run on any thread, also during static initialisation.

// An integer drawn uniformly from lo to hi, both included (lo <= hi).
int randomInt(int lo, int hi);

// `length` characters, each drawn uniformly from the alphabet; empty when the
// length is 0 or less or the alphabet is empty.
std::string randomString(const std::string& alphabet, int length);

// randomString over a-z followed by 0-9.
std::string randomAlnumString(int length);

} // namespace helmkit
