#pragma once

#include <zlib.h>

#include <string>

namespace demo {

// What the stream makes of the input with that flush. After Z_FULL_FLUSH the output
// refers to nothing before it, so that a block deflated once can stand many times in a
// stream (pictures and answers that inflate to far more than they take to send).
std::string deflated(z_stream& stream, const std::string& input, int flush);

} // namespace demo
