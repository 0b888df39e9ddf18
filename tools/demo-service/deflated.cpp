/*
 * Runs the caller's z_stream over the whole input with the given flush and gathers all the output
 * it yields.
 */
#include "deflated.h"

#include <array>

namespace demo {

std::string deflated(z_stream& stream, const std::string& input, int flush)
{
    std::string out;
    std::array<unsigned char, 1 << 16> buffer{};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    // A full 64 KiB buffer may leave output pending, so deflate runs again until a pass leaves
    // room.
    do {
        stream.next_out = buffer.data();
        stream.avail_out = buffer.size();
        deflate(&stream, flush);
        out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
    } while (stream.avail_out == 0);
    return out;
}

} // namespace demo
