#include "download_content.h"

#include "archives.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace demo {

namespace fs = std::filesystem;

namespace {

// Bytes that do not compress, so that the archives have the sizes the catalogue shows.
std::string standinBytes(std::uint64_t seed, std::size_t size, const std::string& header)
{
    // The header is cut to size, so a size shorter than the header still yields exactly size bytes
    // and the loop never runs.
    std::string bytes = header.substr(0, size);
    bytes.reserve(size);
    // Adding one makes seed 0 start from state 1 rather than 0, on which the xorshift steps below
    // would give only zeros.
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    while (bytes.size() < size) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Each 64-bit state gives up to eight bytes, lowest first; the size check stops partway
        // through a word.
        for (int shift = 0; shift < 64 && bytes.size() < size; shift += 8)
            bytes += static_cast<char>((state >> shift) & 0xFF);
    }
    return bytes;
}

std::string readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened throws, which reaches the request as an error rather than an
    // empty archive.
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A PC game's program is the Windows stand-in when there is one, so that Wine runs it.
std::string gameArchive(const CatalogueGame& game, const fs::path& pcProgram)
{
    std::vector<ArchiveEntry> entries;
    std::uint64_t seed = static_cast<std::uint64_t>(game.id) * 16;
    std::error_code ec;
    // Passing ec makes a failing check count as not runnable instead of throwing.
    const bool runnable = game.layout == GameLayout::PcProgram && fs::is_regular_file(pcProgram, ec);
    for (const auto& name : game.contentNames) {
        if (name == kGameReadme) {
            entries.push_back({name, readmeText(game)});
            continue;
        }
        if (runnable) {
            // Every non-readme entry then gets the program's bytes, marked executable.
            entries.push_back({name, readWhole(pcProgram), 0755});
            continue;
        }
        const std::string header = "ORVANE STAND-IN ROM " + std::to_string(game.id) + " " + name + "\n";
        entries.push_back({name, standinBytes(++seed, game.romBytes, header)});
    }
    return makeZip(entries);
}

std::string configContent(const std::string& file, const std::string& store)
{
    if (file == "fceux.cfg")
        return "# stand-in FCEUX settings (" + store + ")\nSoundVolume 150\nNTSCpalette 0\n";
    if (file == "Fusion.ini")
        return "Joystick1Using=0\nJoystick2Using=0\nFullScreen=0\n";
    if (file == "Project64.cfg")
        return "[DirectInput-Controller 0]\nGUID=\n[DirectInput-Controller 1]\nGUID=\n";
    return "[" + file + "]\nstore=" + store + "\nup=Up\ndown=Down\nleft=Left\nright=Right\nbutton1=Z\nbutton2=X\n";
}

std::string emulatorArchive(const CatalogueEmulator& emulator, const fs::path& standin)
{
    std::vector<ArchiveEntry> entries;
    // The program goes in executable; each config file below appears twice, once under each store
    // folder.
    entries.push_back({emulator.executable, readWhole(standin), 0755});
    entries.push_back({"readme.txt", emulator.description + "\n"});
    std::vector<ConfigFile> files = emulator.keyConfigs;
    files.insert(files.end(), emulator.setConfigs.begin(), emulator.setConfigs.end());
    for (const char* store : {"GamePadCfg", "KeyBoardCfg"}) {
        for (const auto& f : files) {
            // A source containing '~' is replaced by its default source when one exists; otherwise
            // the source stands as it is.
            const std::string& name = f.source.find('~') != std::string::npos && f.defaultSource
                                          ? *f.defaultSource
                                          : f.source;
            entries.push_back({std::string(store) + "/" + name, configContent(name, store)});
        }
    }
    return makeZip(entries);
}

// Records that it ran beside itself, takes ORVANE_STANDIN_INSTALL_SECONDS when that is
// set, as a large installer does; inside the Wine prefix named by WINEPREFIX (which
// the client sets for every program it starts) it then leaves what the client's
// installed-test looks for, making the prefix's folder first when it is missing, as
// Wine does.
std::string moduleInstaller(const CatalogueModule& module)
{
    std::string script = "#!/bin/sh\n"
                         "# Stand-in installer of \"" + module.name + "\" from the demo service.\n"
                         "here=$(cd \"$(dirname \"$0\")\" && pwd)\n"
                         "printf '%s module=" + std::to_string(module.id) +
                         " args=%s\\n' \"$(date +%s)\" \"$*\" >> \"$here/standin-installs.log\"\n"
                         "[ -z \"$ORVANE_STANDIN_INSTALL_SECONDS\" ] || sleep \"$ORVANE_STANDIN_INSTALL_SECONDS\"\n"
                         "[ -n \"$WINEPREFIX\" ] || exit 0\n"
                         "mkdir -p \"$WINEPREFIX\"\n";
    // The DirectX module leaves twenty empty files, d3dx9_24.dll to d3dx9_43.dll; every other
    // module appends an Uninstall key named by its id to the prefix's registry file, creating that
    // file with a header first.
    if (module.regName == "DirectX9c x86") {
        script += "dir=\"$WINEPREFIX/drive_c/windows/SysWOW64\"\n"
                  "mkdir -p \"$dir\"\n"
                  "n=24\n"
                  "while [ $n -le 43 ]; do : > \"$dir/d3dx9_$n.dll\"; n=$((n + 1)); done\n";
    } else {
        script += "reg=\"$WINEPREFIX/system.reg\"\n"
                  "[ -f \"$reg\" ] || printf 'WINE REGISTRY Version 2\\n\\n#arch=win64\\n' > \"$reg\"\n"
                  "printf '\\n[Software\\\\\\\\Microsoft\\\\\\\\Windows\\\\\\\\CurrentVersion\\\\\\\\Uninstall\\\\\\\\"
                  "OrvaneStandinModule" + std::to_string(module.id) +
                  "] %s\\n\"DisplayName\"=\"" + module.displayName + "\"\\n' \"$(date +%s)\" >> \"$reg\"\n";
    }
    return script;
}

// The Windows installer with the description of what it installs beside it (see
// tools/standin-installer).
std::string windowsModuleArchive(const CatalogueModule& module, const fs::path& installer)
{
    std::string description = "module=" + std::to_string(module.id) + "\n";
    // The description mirrors what the shell installer would do: the d3dx9 flag, or the key,
    // display name and registry view.
    if (module.regName == "DirectX9c x86")
        description += "d3dx9=1\n";
    else
        description += "key=OrvaneStandinModule" + std::to_string(module.id) + "\ndisplay=" + module.displayName +
                       "\nview=" + (module.view32 ? "32" : "64") + "\n";
    return makeZip({{module.exeName, readWhole(installer), 0755},
                    {"standin-module.txt", description},
                    {"readme.txt", module.desc + "\n"}});
}

std::string updateInstaller()
{
    std::string script = "#!/bin/sh\n# Stand-in installer of Orvane ";
    script.append(kOfferedVersion)
        .append(" from the demo service.\n"
                "here=$(cd \"$(dirname \"$0\")\" && pwd)\n"
                "printf '%s args=%s\\n' \"$(date +%s)\" \"$*\" >> \"$here/standin-update.log\"\n");
    return script;
}

void registerGame(FileStore& store, const CatalogueGame& game, const fs::path& pcProgram)
{
    const auto files = gameDownloadFiles(game);
    // A single-file game is the first of its download names.
    if (game.layout != GameLayout::MultiPart) {
        store.add(files.front(), [&game, pcProgram] { return gameArchive(game, pcProgram); });
        return;
    }
    // The parts are the bytes of one archive cut into equal shares.
    const std::string whole = "games/" + std::to_string(game.id) + ".whole.zip";
    store.add(whole, [&game, pcProgram] { return gameArchive(game, pcProgram); });
    for (std::size_t n = 0; n < files.size(); ++n) {
        // Each part makes sure the whole archive exists first, which is why the store's lock must
        // allow re-entry from a builder.
        store.add(files[n], [&store, whole, n, count = files.size()] {
            const std::string bytes = readWhole(*store.ensure(whole));
            // Rounding up keeps every byte: 10 bytes in 3 parts gives shares of 4, 4 and 2.
            const std::size_t share = (bytes.size() + count - 1) / count;
            // The min keeps a start beyond the end from throwing; 2 bytes in 3 parts leaves the
            // third part empty.
            return bytes.substr(std::min(bytes.size(), n * share), share);
        });
    }
}

} // namespace

void registerDownloads(FileStore& store, const Catalogue& catalogue, const StandinPrograms& programs)
{
    for (const auto& game : catalogue.games)
        registerGame(store, game, programs.pcGame);
    for (const auto& emulator : catalogue.emulators) {
        store.add(emulatorDownloadFile(emulator),
                  [&emulator, standin = programs.emulator] { return emulatorArchive(emulator, standin); });
    }
    for (const auto& module : catalogue.modules) {
        store.add(moduleDownloadFile(module), [&module, installer = programs.installer] {
            // The choice is made when the file is built, from whether a Windows installer path was
            // given.
            if (!installer.empty())
                return windowsModuleArchive(module, installer);
            return makeZip({{module.exeName, moduleInstaller(module), 0755},
                            {"readme.txt", module.desc + "\n"}});
        });
    }
    store.add(updateInstallerFile(), updateInstaller);
}

} // namespace demo
