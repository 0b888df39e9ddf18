/*
 * Builds an in-memory catalogue of games, emulators and installable modules, and the paths under
 * which each is served. makeCatalogue calls makeGames, makeEmulators and makeModules, may rename
 * programs for Windows, and adds the category and language groups that games refer to by id. Every
 * game is derived from its index and one generator with a fixed seed, so each run gives the same
 * ids, names, sizes and dates. Both game and emulator building walk platforms() in order. The find
 * methods return pointers into the catalogue's vectors, which stay valid only while those vectors
 * are left unchanged.
 */
#include "catalogue.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace demo {

namespace {

// Ids count up from here by index, so the 220 games take kFirstGameId to kFirstGameId + 219.
constexpr std::int64_t kFirstGameId = 1000001;
constexpr int kGameCount = 220;
constexpr std::int64_t kCatalogueEpoch = 1764547200; // 2025-12-01 00:00:00 UTC

// A small, fully defined generator, so that the catalogue never depends on the
// standard library's distributions.
class SplitMix {
public:
    explicit SplitMix(std::uint64_t seed) : state_(seed) {}
    // Each call advances the state by a fixed step and mixes it, so one seed always yields one
    // sequence.
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Returns 0 to n - 1; n must be above zero, since zero would divide by zero.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state_;
};

// One index picks from the Chinese and English tables alike, so each prefix table must match its
// partner's length, and both suffix tables must match kSuffixCategories (15 entries each).
constexpr std::array kChinesePrefixes = {
    "星际", "龙之", "忍者", "赤色", "银河", "烈焰", "幻影", "机甲", "雷霆", "钢铁",
    "魔法", "疾风", "深海", "苍穹", "暗影", "黄金", "冰雪", "荒野", "古堡", "未来",
};
constexpr std::array kChineseSuffixes = {
    "战士", "传说", "勇者", "大冒险", "赛车", "格斗王", "突击队", "守护者",
    "远征", "猎人", "英雄", "方块", "足球", "骑士", "迷宫",
};
constexpr std::array kEnglishPrefixes = {
    "Star", "Dragon", "Ninja", "Crimson", "Galaxy", "Blaze", "Phantom", "Mecha", "Thunder", "Iron",
    "Magic", "Gale", "Deep Sea", "Sky", "Shadow", "Golden", "Frost", "Wild", "Castle", "Future",
};
constexpr std::array kEnglishSuffixes = {
    "Warrior", "Legend", "Hero", "Adventure", "Racer", "Fighter", "Commando", "Guardian",
    "Expedition", "Hunter", "Champion", "Blocks", "Soccer", "Knight", "Maze",
};

// The category that suits each name suffix, by its index above.
constexpr std::array kSuffixCategories = {"1", "5", "5", "8", "4", "3", "2", "1",
                                          "8", "2", "3", "6", "7", "5", "6"};

// ASCII letters and digits are lowercased and kept, and any run of other bytes becomes one hyphen,
// with none at either end: "Deep Sea Warrior" gives "deep-sea-warrior".
std::string slugOf(const std::string& text)
{
    std::string slug;
    for (unsigned char c : text) {
        if (std::isalnum(c))
            slug += static_cast<char>(std::tolower(c));
        else if (!slug.empty() && slug.back() != '-')
            slug += '-';
    }
    while (!slug.empty() && slug.back() == '-')
        slug.pop_back();
    return slug;
}

bool isRomSetPlatform(int type) { return type == 123 || type == 126 || type == 146; }

// `ordinal` counts the games of one platform.
GameLayout layoutFor(const Platform& platform, int ordinal)
{
    if (isRomSetPlatform(platform.type))
        return GameLayout::RomSet;
    if (platform.type == 138)
        return GameLayout::PcProgram;
    // Ordinal 0, 3, 6 and so on of these platforms split into parts: game 14 lands on platform
    // index 14 (type 140) with ordinal 14 / 18 = 0, so it is MultiPart.
    if ((platform.type == 140 || platform.type == 142) && ordinal % 3 == 0)
        return GameLayout::MultiPart;
    return platform.unpacked ? GameLayout::Unpacked : GameLayout::SingleRom;
}

std::vector<std::string> contentNamesFor(const CatalogueGame& game, const Platform& platform,
                                         int index)
{
    // Now and then a ROM named in Chinese, so that archive names travel as UTF-8.
    const std::string stem = index % 37 == 5 ? game.name : game.slug;
    switch (game.layout) {
    case GameLayout::RomSet:
        return {game.slug + ".u1", game.slug + ".u2", game.slug + ".snd"};
    case GameLayout::PcProgram:
        return {game.slug + ".exe", kGameReadme};
    case GameLayout::Unpacked:
    case GameLayout::MultiPart:
        if (platform.type == 119)
            return {stem + ".cue", stem + ".bin"};
        return {stem + "." + platform.romExtension};
    case GameLayout::SingleRom:
        break;
    }
    // SingleRom breaks out of the switch and ends here with a single ROM.
    return {stem + "." + platform.romExtension};
}

std::string describe(const CatalogueGame& game, const Platform& platform)
{
    return "《" + game.name + "》是一款" + platform.name + "平台的演示游戏（" + game.orgName +
           "），仅用于本地演示服务，内容为随机生成的替身文件。";
}

std::vector<CatalogueGame> makeGames()
{
    const auto& list = platforms();
    SplitMix random(20261214);
    std::vector<CatalogueGame> games;
    games.reserve(kGameCount);
    for (int i = 0; i < kGameCount; ++i) {
        const int prefix = i % static_cast<int>(kChinesePrefixes.size());
        // Suffix is (i / 20 + 3 * prefix) mod 15; game 21 has prefix 1 and suffix 4, "Dragon
        // Racer". As i / 20 stays at most 10, no two games share a prefix and suffix, so names and
        // slugs are unique, which RomSet download paths built from the slug depend on.
        const int suffix = (i / static_cast<int>(kChinesePrefixes.size()) + 3 * prefix) %
                           static_cast<int>(kChineseSuffixes.size());
        const Platform& platform = list[static_cast<std::size_t>(i) % list.size()];

        CatalogueGame game;
        game.id = kFirstGameId + i;
        game.orgName = std::string(kEnglishPrefixes[prefix]) + " " + kEnglishSuffixes[suffix];
        // Every fifth game keeps its English name as its shown name.
        game.name = i % 5 == 4 ? game.orgName
                               : std::string(kChinesePrefixes[prefix]) + kChineseSuffixes[suffix];
        game.slug = slugOf(game.orgName);
        game.platform = platform.type;
        game.categoryId = kSuffixCategories[suffix];
        game.languageIds = {std::to_string(1 + i % 5)};
        // Game 6, for one, gets languages "2" and "3".
        if (i % 3 == 0)
            game.languageIds.push_back(i % 2 ? "4" : "3");
        game.rating = 1 + random.below(5);
        game.downloads = 100 + random.below(200000);
        // Each game is 28800 seconds (86400 / 3) older than the one before; 86400 divides by 3, so
        // no rounding.
        game.updated = kCatalogueEpoch - static_cast<std::int64_t>(i) * 86400 / 3;
        game.screenshots = 2 + i % 3;
        game.layout = layoutFor(platform, i / static_cast<int>(list.size()));
        game.parts = game.layout == GameLayout::MultiPart ? 3 : 1;
        // Mostly small files; every fiftieth game is large enough to pause and resume.
        game.romBytes = i % 50 == 7 ? 4u << 20 : (16u + static_cast<std::size_t>(random.below(48))) << 10;
        game.contentNames = contentNamesFor(game, platform, i);
        game.description = describe(game, platform);
        game.descriptionEn = game.orgName + " is a stand-in game for the " + platform.name +
                             " platform, made up for the local demo service; its files are random bytes.";
        games.push_back(std::move(game));
    }
    return games;
}

// Arguments come in a different order from the fields: the optional default source is the first
// field but the last argument.
ConfigFile configFile(std::string source, std::string target,
                      std::optional<std::string> defaultSource = std::nullopt)
{
    return ConfigFile{std::move(defaultSource), std::move(source), std::move(target)};
}

// Key mappings in the files the client's adapters for particular emulator ids edit.
std::vector<ConfigFile> keyConfigsFor(std::int64_t id, int type)
{
    // Emulator ids are type * 10000 + 1 (see makeEmulators), so 1220001 is the emulator of type
    // 122.
    switch (id) {
    case 1220001: return {configFile("Fusion.ini", "cfg/Fusion.ini")};
    case 1250001: return {configFile("fceux.cfg", "cfg/fceux.cfg")};
    case 1300001: return {configFile("Project64.cfg", "cfg/Project64.cfg")};
    default: break;
    }
    if (isRomSetPlatform(type))
        return {configFile("keys.cfg", "cfg/keys.cfg"), configFile("~.cfg", "cfg/~.cfg", "default.cfg")};
    return {configFile("keys.cfg", "cfg/keys.cfg")};
}

std::vector<ConfigFile> setConfigsFor(int type)
{
    std::vector<ConfigFile> files{configFile("settings.ini", "cfg/settings.ini")};
    if (type == 129) // one emulator keeps its settings in the user's documents
        files.push_back(configFile("documents.ini", "$/OrvaneStandin/PSP/documents.ini"));
    return files;
}

// Entries are strings of module ids taken from makeModules.
std::vector<std::string> dependenciesFor(int type)
{
    switch (type) {
    case 133: return {"3"};
    case 138: return {"1"};
    case 140: return {"1", "2|3"};
    case 142: return {"2"};
    default: return {};
    }
}

std::string executeParamFor(int type)
{
    if (isRomSetPlatform(type))
        return "-rompath roms ~";
    switch (type) {
    case 125: return "-fullscreen 0 @";
    case 127:
    case 120: return "@";
    default: return "";
    }
}

std::vector<CatalogueEmulator> makeEmulators()
{
    std::vector<CatalogueEmulator> emulators;
    for (const Platform& platform : platforms()) {
        CatalogueEmulator e;
        e.platform = platform.type;
        // PS, type 119, gets id 1190001; the id depends only on the type, so each platform has one
        // emulator.
        e.id = static_cast<std::int64_t>(platform.type) * 10000 + 1;
        e.name = "Standin" + platform.name;
        e.version = "1.0." + std::to_string(platform.type % 7);
        // The day is 10 + type % 18, from 10 to 27, so it always has two digits.
        e.updated = "2026-11-" + std::to_string(10 + platform.type % 18);
        e.description = platform.name + "平台的替身模拟器：记录启动参数与配置文件后立即退出。";
        e.executeParam = executeParamFor(platform.type);
        e.dependencies = dependenciesFor(platform.type);
        e.keyConfigs = keyConfigsFor(e.id, platform.type);
        e.setConfigs = setConfigsFor(platform.type);
        emulators.push_back(std::move(e));
    }
    return emulators;
}

std::vector<CatalogueModule> makeModules()
{
    // Ids 1 to 3 are the ones dependenciesFor names.
    return {
        {1, "DirectX 9.0c", "DirectX 9.0c 运行库（替身安装程序）", "dxsetup-standin.sh",
         {"/silent"}, "DirectX9c x86", ""},
        {2, "Visual C++ 2010", "Visual C++ 2010 运行库（替身安装程序）", "vcredist2010-standin.sh",
         {"/q", "/norestart"}, "Microsoft Visual C\\+\\+ 2010 x86 Redistributable.*",
         "Microsoft Visual C++ 2010 x86 Redistributable - 10.0.40219", true},
        {3, ".NET Framework 4", ".NET Framework 4 运行库（替身安装程序）", "dotnet40-standin.sh",
         {"/q"}, "Microsoft \\.NET Framework 4.*", "Microsoft .NET Framework 4 Client Profile"},
    };
}

template <typename T>
const T* findById(const std::vector<T>& items, std::int64_t id)
{
    // Linear search; returns null when no item has the id.
    auto it = std::find_if(items.begin(), items.end(), [id](const T& item) { return item.id == id; });
    return it == items.end() ? nullptr : &*it;
}

const Group* findGroup(const std::vector<Group>& groups, const std::string& id)
{
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.id == id; });
    return it == groups.end() ? nullptr : &*it;
}

// Every program of the catalogue as a Windows program.
void useWindowsPrograms(Catalogue& c)
{
    for (auto& emulator : c.emulators)
        emulator.executable = kWindowsStandinExecutable;
    // Everything after the last '.' is replaced: "dxsetup-standin.sh" becomes
    // "dxsetup-standin.exe". A name without '.' has ".exe" added to the whole name, since rfind
    // gives npos.
    for (auto& module : c.modules)
        module.exeName = module.exeName.substr(0, module.exeName.rfind('.')) + ".exe";
}

} // namespace

const std::vector<Platform>& platforms()
{
    // Order matters: game i goes to entry i % 18, so inserting a platform moves every later game
    // to another platform and changes its layout and files.
    static const std::vector<Platform> list = {
        {119, "PS", "bin", true},    {120, "GBA", "gba", false},  {121, "SFC", "sfc", false},
        {122, "MD", "md", false},    {123, "MAME", "zip", false}, {124, "GBC", "gbc", false},
        {125, "FC", "nes", false},   {126, "ARCADE", "zip", false}, {127, "NDS", "nds", false},
        {129, "PSP", "iso", true},   {130, "N64", "n64", false},  {131, "WSC", "wsc", false},
        {133, "DC", "cdi", true},    {138, "PC", "exe", true},    {140, "WII", "iso", true},
        {142, "PS2", "iso", true},   {146, "MAMEPlus", "zip", false}, {148, "PCE", "pce", false},
    };
    return list;
}

const Platform* findPlatform(int type)
{
    const auto& list = platforms();
    auto it = std::find_if(list.begin(), list.end(), [type](const Platform& p) { return p.type == type; });
    // Null for a type that is not in the list.
    return it == list.end() ? nullptr : &*it;
}

Catalogue makeCatalogue(bool windowsPrograms)
{
    Catalogue c;
    c.games = makeGames();
    c.emulators = makeEmulators();
    c.modules = makeModules();
    if (windowsPrograms)
        useWindowsPrograms(c);
    // These ids are the values of kSuffixCategories, and the language ids are the ones makeGames
    // assigns.
    c.categories = {{"1", "动作"}, {"2", "射击"}, {"3", "格斗"}, {"4", "赛车"},
                    {"5", "角色扮演"}, {"6", "益智"}, {"7", "体育"}, {"8", "冒险"}};
    c.languages = {{"1", "简体中文"}, {"2", "繁体中文"}, {"3", "日文"}, {"4", "英文"}, {"5", "韩文"}};
    return c;
}

const CatalogueGame* Catalogue::findGame(std::int64_t id) const { return findById(games, id); }
const CatalogueEmulator* Catalogue::findEmulator(std::int64_t id) const { return findById(emulators, id); }
const CatalogueModule* Catalogue::findModule(std::int64_t id) const { return findById(modules, id); }
const Group* Catalogue::findLanguage(const std::string& id) const { return findGroup(languages, id); }
const Group* Catalogue::findCategory(const std::string& id) const { return findGroup(categories, id); }

std::string readmeText(const CatalogueGame& game)
{
    // contentBytes counts this exact text, so the readme's size follows the description's UTF-8
    // length.
    return game.description + "\n";
}

std::size_t contentBytes(const CatalogueGame& game)
{
    std::size_t bytes = 0;
    // A PcProgram game counts romBytes for its .exe plus the readme's size; a RomSet game counts 3
    // * romBytes.
    for (const auto& name : game.contentNames)
        bytes += name == kGameReadme ? readmeText(game).size() : game.romBytes;
    return bytes;
}

std::vector<std::string> gameDownloadFiles(const CatalogueGame& game)
{
    // RomSet archives are named by slug, all other layouts by id.
    const std::string base = "games/" + std::to_string(game.id);
    switch (game.layout) {
    case GameLayout::RomSet:
        return {"games/" + game.slug + ".zip"};
    case GameLayout::MultiPart: {
        std::vector<std::string> parts;
        // The suffix is "00" followed by n, so three parts give .zip.001 to .zip.003.
        for (int n = 1; n <= game.parts; ++n)
            parts.push_back(base + ".zip.00" + std::to_string(n));
        return parts;
    }
    default:
        return {base + ".zip"};
    }
}

std::string emulatorDownloadFile(const CatalogueEmulator& emulator)
{
    return "emulators/" + std::to_string(emulator.id) + ".zip";
}

std::string moduleDownloadFile(const CatalogueModule& module)
{
    return "modules/module-" + std::to_string(module.id) + ".zip";
}

std::string updateInstallerFile()
{
    std::string name = "update/OrvaneSetup-";
    name.append(kOfferedVersion).append(".run");
    return name;
}

} // namespace demo
