/*
 * Hands out random integers and random strings drawn from a given alphabet or from lower-case
 * letters and digits, each call seeding its own engine once from std::random_device.
 */
#include "helmkit/random.h"

#include <random>
#include <string_view>

namespace helmkit {

namespace {

// Constant-initialised, so it is complete before any dynamic initialiser runs.
constexpr std::string_view kAlphanumeric = "abcdefghijklmnopqrstuvwxyz0123456789";

std::mt19937 seededEngine()
{
    std::random_device device;
    return std::mt19937(device());
}

std::string randomFrom(std::string_view alphabet, int length)
{
    if (length <= 0 || alphabet.empty())
        return {};
    auto engine = seededEngine();
    // Bounds are inclusive: a 36-character alphabet draws indices 0 to 35.
    std::uniform_int_distribution<std::size_t> index(0, alphabet.size() - 1);
    std::string text;
    text.reserve(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        text += alphabet[index(engine)];
    return text;
}

} // namespace

int randomInt(int lo, int hi)
{
    auto engine = seededEngine();
    // lo must not exceed hi, or the distribution's behaviour is undefined.
    return std::uniform_int_distribution<int>(lo, hi)(engine);
}

std::string randomString(const std::string& alphabet, int length)
{
    return randomFrom(alphabet, length);
}

std::string randomAlnumString(int length)
{
    return randomFrom(kAlphanumeric, length);
}

} // namespace helmkit
