/*
 * Compares GameUtil::scanRomFiles with a bare readdir loop over the same tree of game folders.
 * makeTree builds the folders, and the rows pointing at them, once. Each repetition then runs both
 * scans over those rows, and only the best time of each counts. The ROM totals of the two scans
 * must agree, which checks that the reference's extension filter picks the same files as ours.
 */
#include "scan_bench.h"

#include "bench_support.h"
#include "utils/EmuType.h"
#include "utils/GameUtil.h"

#include <helmkit/strings.h>

#include <dirent.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using benchsupport::Clock;
using benchsupport::seconds;

// 20,000 files at 10 per game make 2,000 game folders, 500 for each of the four platforms.
const int fileCount = benchsupport::sized(20000, 200);
constexpr int filesPerGame = 10;
const int repetitions = benchsupport::sized(5, 1);

struct PlatformFiles {
    EmuType type;
    std::array<const char*, filesPerGame> names;
};

// A disc, cartridge and arcade platform, each game folder with ROMs, companions and clutter.
const std::array<PlatformFiles, 4> platforms{{
    {PS, {"disc1.bin", "disc1.cue", "disc2.bin", "disc2.cue", "cover.jpg", "manual.pdf", "readme.txt",
          "save.mcr", "disc3.img", "notes"}},
    {FC, {"game.nes", "game (J).nes", "game.fds", "game.zip", "cover.jpg", "readme.txt", "cheats.cht",
          "game.sav", "patch.ips", "game.7z"}},
    {GBA, {"game.gba", "game.sav", "game.zip", "intro.gb", "cover.png", "readme.txt", "game.elf", "notes",
           "game.sgb", "backup.gz"}},
    {ARCADE, {"kof97.zip", "kof98.zip", "cover.jpg", "readme.txt", "hiscore.dat", "kof99.zip", "cfg.ini",
              "nvram", "sf2.zip", "mslug.zip"}},
}};

// The tree and the library rows that point into it.
std::vector<db::Game> makeTree(const fs::path& romPath)
{
    std::vector<db::Game> games;
    for (int i = 0; i < fileCount / filesPerGame; ++i) {
        // Platforms take turns by index: game 0 is PS, 1 FC, 2 GBA, 3 ARCADE, and 4 PS again.
        const auto& platform = platforms[static_cast<size_t>(i) % platforms.size()];
        db::Game game;
        game.id = 1000000 + static_cast<uint64_t>(i);
        game.emu_type = platform.type;
        // The folder is RomPath/<platform name>/<id>; for example, game 5 goes under the FC folder
        // as 1000005.
        const fs::path folder = romPath / std::string(emuTypeName(platform.type)) / std::to_string(game.id);
        fs::create_directories(folder);
        for (const char* name : platform.names)
            std::ofstream(folder / name) << "x";
        // save_menu holds the folder that both scans read.
        game.save_menu = folder.string();
        games.push_back(std::move(game));
    }
    return games;
}

// Time of one scan of ours: every game's ROM list filled from its folder.
double scanOurs(std::vector<db::Game> games, size_t& romCount)
{
    const auto start = Clock::now();
    romCount = 0;
    for (auto& game : games) {
        GameUtil::scanRomFiles(game);
        romCount += game.filenames.size();
    }
    return seconds(Clock::now() - start);
}

// The upper-case extension of a file name, without its dot; empty without one.
std::string upperExtension(const char* name)
{
    // The last dot counts: "game (J).nes" gives "NES", "backup.gz" gives "GZ", and "notes" gives
    // "".
    const char* dot = std::strrchr(name, '.');
    std::string extension = dot ? dot + 1 : "";
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

// The same work without our layers: each game folder listed with readdir, its
// regular files kept when their extension is one of the platform's ROM extensions
// (looked up beforehand, as a plain program would have them).
double scanReference(const std::vector<db::Game>& games, size_t& romCount)
{
    // The extension sets are built before the clock starts, so the lookup is not timed; they are
    // keyed by the platform's type value.
    std::map<int, std::set<std::string>> extensions;
    for (const auto& platform : platforms) {
        for (const std::wstring& extension : GameUtil::getRomExtensions(platform.type))
            extensions[platform.type].insert(helmkit::wideToUtf8(extension));
    }
    const auto start = Clock::now();
    romCount = 0;
    for (const auto& game : games) {
        const std::set<std::string>& wanted = extensions[game.emu_type];
        DIR* dir = opendir(game.save_menu.c_str());
        // A folder that cannot be opened is skipped and adds no ROMs.
        if (!dir)
            continue;
        std::vector<std::string> roms;
        while (const dirent* entry = readdir(dir)) {
            // Only regular files are considered, so "." and ".." and any subfolders are left out
            // before the extension test.
            if (entry->d_type == DT_REG && wanted.count(upperExtension(entry->d_name)))
                roms.emplace_back(entry->d_name);
        }
        closedir(dir);
        romCount += roms.size();
    }
    return seconds(Clock::now() - start);
}

} // namespace

double runScanBenchmark()
{
    const fs::path dir = benchsupport::makeScratchDir();
    if (dir.empty()) {
        std::fprintf(stderr, "scan: cannot create a temporary folder\n");
        return -1;
    }
    const auto games = makeTree(dir / "Games");

    double ours = std::numeric_limits<double>::max();
    double reference = std::numeric_limits<double>::max();
    size_t romCount = 0;
    size_t referenceCount = 0;
    for (int i = 0; i < repetitions; ++i) {
        // romCount and referenceCount are overwritten each repetition, so the last pair is the one
        // compared.
        ours = std::min(ours, scanOurs(games, romCount));
        reference = std::min(reference, scanReference(games, referenceCount));
    }
    fs::remove_all(dir);
    // The folder is already removed, so a mismatch returns straight away.
    if (referenceCount != romCount) {
        std::fprintf(stderr, "scan: ours found %zu ROM files, the reference %zu\n", romCount, referenceCount);
        return -1;
    }
    std::printf("scan %d files in %zu game folders (%zu ROM files): ours %.1f ms, readdir %.1f ms\n", fileCount,
                games.size(), romCount, ours * 1000, reference * 1000);
    return reference / ours;
}
