/*
 * Computes MD5 digests incrementally. update collects input in a 64-byte buffer and passes whole
 * blocks to transform. finalize appends the padding and the 64-bit bit count through update
 * itself, then stores the digest. hexdigest renders that digest. The state words, bit counter and
 * partial-block buffer are shared by all of these, and init resets them for a new message.
 */
#include "helmkit/md5.h"

#include "hex.h"

#include <bit>
#include <cstring>

namespace helmkit {

namespace {

// Reads four bytes as a little-endian word. On little-endian hosts a memcpy does this with no
// alignment demand; elsewhere the bytes are assembled with shifts.
std::uint32_t loadLittleEndian(const unsigned char* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t word;
        std::memcpy(&word, p, sizeof word);
        return word;
    } else {
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    }
}

// Writes the low byte first, so digest and length bytes come out little-endian on any host.
void storeLittleEndian(std::uint32_t word, unsigned char* p)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(word >> (8 * i));
}

// The four round functions in forms that need the fewest dependent
// instructions; G adds its two disjoint halves instead of or-ing them so that
// the additions can start before both are known.
constexpr std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return z ^ (x & (y ^ z)); }
constexpr std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
constexpr std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (x | ~z); }

// One step: the message word and the constant are added before the round function, so that sum
// need not wait for b, c and d. The result is rotated left by s, and then b is added.
#define HELMKIT_MD5_STEP(f, a, b, c, d, x, t, s) \
    a += (x) + (t);                              \
    a += f(b, c, d);                             \
    a = std::rotl(a, s) + b;

#define HELMKIT_MD5_STEP_G(a, b, c, d, x, t, s) \
    a += (x) + (t);                             \
    a += (c & ~d);                              \
    a += (b & d);                               \
    a = std::rotl(a, s) + b;

// Mixes one 64-byte block into state. Sixteen little-endian words pass through four rounds of
// sixteen steps, each round taking the words in its own order, and the working copy is added back
// into state at the end.
void transform(std::uint32_t state[4], const unsigned char* block)
{
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = loadLittleEndian(block + 4 * i);

    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    HELMKIT_MD5_STEP(F, a, b, c, d, x[0], 0xd76aa478, 7)
    HELMKIT_MD5_STEP(F, d, a, b, c, x[1], 0xe8c7b756, 12)
    HELMKIT_MD5_STEP(F, c, d, a, b, x[2], 0x242070db, 17)
    HELMKIT_MD5_STEP(F, b, c, d, a, x[3], 0xc1bdceee, 22)
    HELMKIT_MD5_STEP(F, a, b, c, d, x[4], 0xf57c0faf, 7)
    HELMKIT_MD5_STEP(F, d, a, b, c, x[5], 0x4787c62a, 12)
    HELMKIT_MD5_STEP(F, c, d, a, b, x[6], 0xa8304613, 17)
    HELMKIT_MD5_STEP(F, b, c, d, a, x[7], 0xfd469501, 22)
    HELMKIT_MD5_STEP(F, a, b, c, d, x[8], 0x698098d8, 7)
    HELMKIT_MD5_STEP(F, d, a, b, c, x[9], 0x8b44f7af, 12)
    HELMKIT_MD5_STEP(F, c, d, a, b, x[10], 0xffff5bb1, 17)
    HELMKIT_MD5_STEP(F, b, c, d, a, x[11], 0x895cd7be, 22)
    HELMKIT_MD5_STEP(F, a, b, c, d, x[12], 0x6b901122, 7)
    HELMKIT_MD5_STEP(F, d, a, b, c, x[13], 0xfd987193, 12)
    HELMKIT_MD5_STEP(F, c, d, a, b, x[14], 0xa679438e, 17)
    HELMKIT_MD5_STEP(F, b, c, d, a, x[15], 0x49b40821, 22)

    HELMKIT_MD5_STEP_G(a, b, c, d, x[1], 0xf61e2562, 5)
    HELMKIT_MD5_STEP_G(d, a, b, c, x[6], 0xc040b340, 9)
    HELMKIT_MD5_STEP_G(c, d, a, b, x[11], 0x265e5a51, 14)
    HELMKIT_MD5_STEP_G(b, c, d, a, x[0], 0xe9b6c7aa, 20)
    HELMKIT_MD5_STEP_G(a, b, c, d, x[5], 0xd62f105d, 5)
    HELMKIT_MD5_STEP_G(d, a, b, c, x[10], 0x02441453, 9)
    HELMKIT_MD5_STEP_G(c, d, a, b, x[15], 0xd8a1e681, 14)
    HELMKIT_MD5_STEP_G(b, c, d, a, x[4], 0xe7d3fbc8, 20)
    HELMKIT_MD5_STEP_G(a, b, c, d, x[9], 0x21e1cde6, 5)
    HELMKIT_MD5_STEP_G(d, a, b, c, x[14], 0xc33707d6, 9)
    HELMKIT_MD5_STEP_G(c, d, a, b, x[3], 0xf4d50d87, 14)
    HELMKIT_MD5_STEP_G(b, c, d, a, x[8], 0x455a14ed, 20)
    HELMKIT_MD5_STEP_G(a, b, c, d, x[13], 0xa9e3e905, 5)
    HELMKIT_MD5_STEP_G(d, a, b, c, x[2], 0xfcefa3f8, 9)
    HELMKIT_MD5_STEP_G(c, d, a, b, x[7], 0x676f02d9, 14)
    HELMKIT_MD5_STEP_G(b, c, d, a, x[12], 0x8d2a4c8a, 20)

    HELMKIT_MD5_STEP(H, a, b, c, d, x[5], 0xfffa3942, 4)
    HELMKIT_MD5_STEP(H, d, a, b, c, x[8], 0x8771f681, 11)
    HELMKIT_MD5_STEP(H, c, d, a, b, x[11], 0x6d9d6122, 16)
    HELMKIT_MD5_STEP(H, b, c, d, a, x[14], 0xfde5380c, 23)
    HELMKIT_MD5_STEP(H, a, b, c, d, x[1], 0xa4beea44, 4)
    HELMKIT_MD5_STEP(H, d, a, b, c, x[4], 0x4bdecfa9, 11)
    HELMKIT_MD5_STEP(H, c, d, a, b, x[7], 0xf6bb4b60, 16)
    HELMKIT_MD5_STEP(H, b, c, d, a, x[10], 0xbebfbc70, 23)
    HELMKIT_MD5_STEP(H, a, b, c, d, x[13], 0x289b7ec6, 4)
    HELMKIT_MD5_STEP(H, d, a, b, c, x[0], 0xeaa127fa, 11)
    HELMKIT_MD5_STEP(H, c, d, a, b, x[3], 0xd4ef3085, 16)
    HELMKIT_MD5_STEP(H, b, c, d, a, x[6], 0x04881d05, 23)
    HELMKIT_MD5_STEP(H, a, b, c, d, x[9], 0xd9d4d039, 4)
    HELMKIT_MD5_STEP(H, d, a, b, c, x[12], 0xe6db99e5, 11)
    HELMKIT_MD5_STEP(H, c, d, a, b, x[15], 0x1fa27cf8, 16)
    HELMKIT_MD5_STEP(H, b, c, d, a, x[2], 0xc4ac5665, 23)

    HELMKIT_MD5_STEP(I, a, b, c, d, x[0], 0xf4292244, 6)
    HELMKIT_MD5_STEP(I, d, a, b, c, x[7], 0x432aff97, 10)
    HELMKIT_MD5_STEP(I, c, d, a, b, x[14], 0xab9423a7, 15)
    HELMKIT_MD5_STEP(I, b, c, d, a, x[5], 0xfc93a039, 21)
    HELMKIT_MD5_STEP(I, a, b, c, d, x[12], 0x655b59c3, 6)
    HELMKIT_MD5_STEP(I, d, a, b, c, x[3], 0x8f0ccc92, 10)
    HELMKIT_MD5_STEP(I, c, d, a, b, x[10], 0xffeff47d, 15)
    HELMKIT_MD5_STEP(I, b, c, d, a, x[1], 0x85845dd1, 21)
    HELMKIT_MD5_STEP(I, a, b, c, d, x[8], 0x6fa87e4f, 6)
    HELMKIT_MD5_STEP(I, d, a, b, c, x[15], 0xfe2ce6e0, 10)
    HELMKIT_MD5_STEP(I, c, d, a, b, x[6], 0xa3014314, 15)
    HELMKIT_MD5_STEP(I, b, c, d, a, x[13], 0x4e0811a1, 21)
    HELMKIT_MD5_STEP(I, a, b, c, d, x[4], 0xf7537e82, 6)
    HELMKIT_MD5_STEP(I, d, a, b, c, x[11], 0xbd3af235, 10)
    HELMKIT_MD5_STEP(I, c, d, a, b, x[2], 0x2ad7d2bb, 15)
    HELMKIT_MD5_STEP(I, b, c, d, a, x[9], 0xeb86d391, 21)

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#undef HELMKIT_MD5_STEP
#undef HELMKIT_MD5_STEP_G

} // namespace

// Clears the finalized flag and the bit count, and loads the standard MD5 initial words so a new
// message can be hashed.
void MD5::init()
{
    m_finalized = false;
    m_count[0] = m_count[1] = 0;
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
}

void MD5::update(const char* data, int length)
{
    // Ignores zero and negative lengths, so a negative int never becomes a huge unsigned count.
    if (length > 0)
        update(reinterpret_cast<const unsigned char*>(data), static_cast<unsigned>(length));
}

void MD5::update(const unsigned char* data, unsigned length)
{
    if (length == 0)
        return;
    // m_count holds the length in bits as a 64-bit value split over two words. index is the number
    // of bytes waiting in the buffer: after 100 bytes the count is 800 bits and index is 36.
    unsigned index = (m_count[0] >> 3) & 63;
    const std::uint32_t bits = length << 3;
    m_count[0] += bits;
    // A wrap marks a carry: 0xFFFFFFF8 plus 16 leaves 8, which is less than 16, so the high word
    // gains one. The bits that length << 3 drops are added through length >> 29.
    if (m_count[0] < bits)
        ++m_count[1];
    m_count[1] += length >> 29;

    // Fills the partial buffer first; input too short to complete it is only stored.
    if (index > 0) {
        const unsigned room = 64 - index;
        if (length < room) {
            std::memcpy(m_buffer + index, data, length);
            return;
        }
        std::memcpy(m_buffer + index, data, room);
        transformBlocks(m_buffer, 1);
        data += room;
        length -= room;
    }
    transformBlocks(data, length / 64);
    // Whole blocks are mixed straight from the input, and the remainder of under 64 bytes waits at
    // the start of the buffer. With index 0 and 150 bytes, two blocks are mixed and 22 bytes are
    // kept.
    std::memcpy(m_buffer, data + (length & ~63u), length & 63);
}

void MD5::transformBlocks(const unsigned char* blocks, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        transform(m_state, blocks + 64 * i);
}

void MD5::finalize()
{
    if (m_finalized)
        return;
    unsigned char bitCount[8];
    // Captures the bit count before padding, because the padding's own update calls advance it.
    storeLittleEndian(m_count[0], bitCount);
    storeLittleEndian(m_count[1], bitCount + 4);

    static const unsigned char kPadding[64] = {0x80};
    const unsigned index = (m_count[0] >> 3) & 63;
    // Pads to 56 modulo 64 so the 8 count bytes complete a block: index 36 pads 20 bytes, while
    // index 60 wraps and pads 60. The first padding byte is 0x80 and the rest are zero.
    update(kPadding, index < 56 ? 56 - index : 120 - index);
    update(bitCount, 8);

    for (int i = 0; i < 4; ++i)
        storeLittleEndian(m_state[i], m_digest + 4 * i);
    // Wipes the buffer and count once the digest is stored. The flag makes a repeated finalize do
    // nothing, so the digest is kept.
    std::memset(m_buffer, 0, sizeof m_buffer);
    m_count[0] = m_count[1] = 0;
    m_finalized = true;
}

std::string MD5::hexdigest() const
{
    // Before finalize no digest exists, so the result is empty.
    if (!m_finalized)
        return {};
    return toHex(m_digest, sizeof m_digest);
}

} // namespace helmkit
