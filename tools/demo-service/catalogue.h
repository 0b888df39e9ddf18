#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace demo {

// One platform as the service numbers it.
struct Platform {
    int type = 0;
    std::string name;           // game folder name, also the short name shown on tiles
    std::string romExtension;   // extension of the stand-in ROM files, lower case
    bool unpacked = false;      // its game downloads are archives that the client unpacks
};

// How a game's download is laid out.
enum class GameLayout {
    SingleRom,  // one zip named after the game id holding one ROM file
    RomSet,     // arcade ROM set: the zip itself is the ROM, named by the catalogue
    Unpacked,   // one zip whose files the client unpacks
    MultiPart,  // one zip split into numbered parts
    PcProgram,  // an unpacked PC game whose program the catalogue names
};

struct Group {
    std::string id;
    std::string name;
};

struct CatalogueGame {
    std::int64_t id = 0;
    std::string name;           // shown name, Chinese or English
    std::string orgName;        // original (English) name
    std::string slug;           // ASCII stem of its file names
    int platform = 0;
    std::string categoryId;
    std::vector<std::string> languageIds;
    int rating = 0;             // 1..5
    std::int64_t downloads = 0;
    std::int64_t updated = 0;   // unix seconds
    std::string description;
    std::string descriptionEn;
    int screenshots = 0;
    GameLayout layout = GameLayout::SingleRom;
    int parts = 1;              // MultiPart only
    std::size_t romBytes = 0;
    std::vector<std::string> contentNames; // names of the files inside its zip
};

// The executable the emulator archives carry: the native stand-in, or the Windows one.
inline constexpr const char* kStandinExecutable = "standin-emulator";
inline constexpr const char* kWindowsStandinExecutable = "standin-emulator.exe";

struct ConfigFile {
    std::optional<std::string> defaultSource;
    std::string source;
    std::string target;
};

struct CatalogueEmulator {
    std::int64_t id = 0;
    int platform = 0;
    std::string name;
    std::string version;
    std::string updated;
    std::string description;
    std::string executeParam;
    std::vector<std::string> dependencies;
    std::vector<ConfigFile> keyConfigs;
    std::vector<ConfigFile> setConfigs;
    std::string executable = kStandinExecutable; // the program in its archive
};

struct CatalogueModule {
    std::int64_t id = 0;
    std::string name;
    std::string desc;
    std::string exeName;
    std::vector<std::string> params;
    std::string regName;
    std::string displayName;    // the uninstall entry its installer leaves in the Wine prefix
    bool view32 = false;        // left in the 32-bit registry view (by the Windows installer)
};

struct Catalogue {
    std::vector<CatalogueGame> games;
    std::vector<CatalogueEmulator> emulators;
    std::vector<CatalogueModule> modules;
    std::vector<Group> categories;
    std::vector<Group> languages;

    const CatalogueGame* findGame(std::int64_t id) const;
    const CatalogueEmulator* findEmulator(std::int64_t id) const;
    const CatalogueModule* findModule(std::int64_t id) const;
    const Group* findLanguage(const std::string& id) const;
    const Group* findCategory(const std::string& id) const;
};

const std::vector<Platform>& platforms();
const Platform* findPlatform(int type);

// The sample catalogue; the same on every run. With `windowsPrograms` its emulators
// and module installers are Windows programs (.exe) run under Wine.
Catalogue makeCatalogue(bool windowsPrograms = false);

// The text file that some game archives carry beside their program or ROM files
// (contentNames), and what it says.
inline constexpr const char* kGameReadme = "readme.txt";
std::string readmeText(const CatalogueGame& game);

// The bytes of the files in the game's archive, together: the size its catalogue
// entry states.
std::size_t contentBytes(const CatalogueGame& game);

// Download files of a game, relative to the download folder, in name order.
std::vector<std::string> gameDownloadFiles(const CatalogueGame& game);
std::string emulatorDownloadFile(const CatalogueEmulator& emulator);
std::string moduleDownloadFile(const CatalogueModule& module);

// The version the update service offers and its installer, relative to the download folder.
inline constexpr const char* kOfferedVersion = "1.1.0";
std::string updateInstallerFile();

} // namespace demo
