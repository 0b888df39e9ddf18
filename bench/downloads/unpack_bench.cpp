/*
 * Builds a zip of seeded random game images in a scratch folder with ZipUtil::compress, then
 * extracts it repeatedly with ZipUtil::extract and with a bsdtar process. Each side has its own
 * output folder, cleared before every run. The best time of each side is kept, and bsdtar's best
 * divided by ours is returned. Any failure removes the scratch folder and returns -1.
 */
#include "unpack_bench.h"

#include "bench_support.h"
#include "utils/ZipUtil.h"

#include <helmkit/strings.h>


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using benchsupport::Clock;
using benchsupport::seconds;

const int kFileCount = benchsupport::sized(16, 2);
const int kRandomMiB = benchsupport::sized(32, 1); // per file: 16 x 32 MiB is the archive's size
constexpr int kTextMiB = 4;                        // per file, packed to almost nothing
const int kRepetitions = benchsupport::sized(3, 1);

std::wstring wide(const fs::path& path)
{
    return helmkit::utf8ToWide(path.string());
}

// Game images: mostly random bytes (their contents are compressed already), each
// followed by a stretch of plain text.
std::vector<std::wstring> makeFiles(const fs::path& dir)
{
    // Each file is kRandomMiB MiB of fresh random words followed by kTextMiB copies of one 1 MiB
    // block of text; with 32 and 4, that is 36 MiB per file.
    fs::create_directories(dir);
    // The fixed seed makes the archive contents identical on every run.
    std::mt19937_64 engine(42);
    std::vector<uint64_t> random((1 << 20) / sizeof(uint64_t));
    std::string text;
    // Repeats the line until it reaches at least 1 MiB, then trims to exactly 1 MiB so each write
    // below can pass 1 << 20.
    while (text.size() < (1u << 20))
        text += "ROM header padding line of a game image.\n";
    text.resize(1 << 20);

    std::vector<std::wstring> files;
    for (int n = 0; n < kFileCount; ++n) {
        const fs::path file = dir / ("disc" + std::to_string(n) + ".bin");
        std::ofstream out(file, std::ios::binary);
        for (int mib = 0; mib < kRandomMiB; ++mib) {
            for (auto& word : random)
                word = engine();
            // The block holds 1 MiB / 8 words, so writing 1 << 20 bytes covers it exactly; it is
            // refilled before each write so no MiB repeats.
            out.write(reinterpret_cast<const char*>(random.data()), 1 << 20);
        }
        for (int mib = 0; mib < kTextMiB; ++mib)
            out.write(text.data(), 1 << 20);
        files.push_back(wide(file));
    }
    return files;
}

double unpackOurs(const fs::path& archive, const fs::path& out)
{
    // Clears the previous repetition's output before the clock starts, so each extraction begins
    // from nothing and the removal is not timed.
    fs::remove_all(out);
    const auto start = Clock::now();
    if (!ZipUtil::extract(wide(archive), wide(out)))
        return -1;
    return seconds(Clock::now() - start);
}

double unpackReference(const fs::path& archive, const fs::path& out)
{
    fs::remove_all(out);
    // bsdtar's -C changes into an existing folder, so the folder is created before timing starts.
    fs::create_directories(out);
    const auto start = Clock::now();
    if (!benchsupport::runQuietly({"bsdtar", "-xf", archive.string(), "-C", out.string()}))
        return -1;
    return seconds(Clock::now() - start);
}

} // namespace

double runUnpackBenchmark()
{
    const fs::path dir = benchsupport::makeScratchDir();
    if (dir.empty()) {
        std::fprintf(stderr, "unpack: cannot create a temporary folder\n");
        return -1;
    }
    const fs::path archive = dir / "game.zip";
    const bool packed = ZipUtil::compress(makeFiles(dir / "src"), wide(archive));
    // The source files are removed whether or not packing succeeded; only the archive is needed
    // from here on.
    fs::remove_all(dir / "src");
    if (!packed) {
        std::fprintf(stderr, "unpack: cannot pack the archive\n");
        fs::remove_all(dir);
        return -1;
    }

    // Starting at the largest double means the first successful time always becomes the best.
    double ours = std::numeric_limits<double>::max();
    double reference = std::numeric_limits<double>::max();
    for (int i = 0; i < kRepetitions; ++i) {
        const double ourTime = unpackOurs(archive, dir / "ours");
        const double referenceTime = unpackReference(archive, dir / "bsdtar");
        if (ourTime < 0 || referenceTime < 0) {
            // When both sides fail, the message names ZipUtil.
            std::fprintf(stderr, "unpack: %s failed\n", ourTime < 0 ? "ZipUtil" : "bsdtar");
            fs::remove_all(dir);
            return -1;
        }
        ours = std::min(ours, ourTime);
        reference = std::min(reference, referenceTime);
    }
    // Throughput is based on the archive's size on disk, not on the unpacked size.
    const double mib = static_cast<double>(fs::file_size(archive)) / (1 << 20);
    fs::remove_all(dir);
    std::printf("unpack %.0f MiB zip: ours %.0f ms (%.0f MiB/s), bsdtar %.0f ms (%.0f MiB/s)\n", mib, ours * 1000,
                mib / ours, reference * 1000, mib / reference);
    // The ratio is above 1 when ours is faster: bsdtar at 0.5 s over ours at 0.4 s gives 1.25.
    return reference / ours;
}
