#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace helmkit {

// MD5 (RFC 1321) over bytes fed piece by piece, in constant memory.
class MD5 {
public:
    MD5() { init(); }

    // Starts a new digest.
    void init();

    // Feeds bytes; a negative length feeds nothing.
    void update(const char* data, int length);
    void update(const unsigned char* data, unsigned length);

    // Pads and stores the digest; does nothing when already finalized.
    void finalize();

    // The digest as 32 lower-case hexadecimal characters; empty before finalize().
    std::string hexdigest() const;

private:
    void transformBlocks(const unsigned char* blocks, std::size_t count);

    bool m_finalized = false;
    unsigned char m_buffer[64] = {};
    std::uint32_t m_count[2] = {}; // bits fed so far, low word first
    std::uint32_t m_state[4] = {};
    unsigned char m_digest[16] = {};
};

} // namespace helmkit
