#pragma once

namespace helmkit {

// a | b for flag masks. Throws std::invalid_argument naming the first
// negative argument.
int bitOr(int a, int b);

} // namespace helmkit
