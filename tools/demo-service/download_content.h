#pragma once

#include "catalogue.h"
#include "file_store.h"

#include <filesystem>

namespace demo {

// The stand-in programs the downloads carry.
struct StandinPrograms {
    std::filesystem::path emulator;  // the native program, or the Windows one with `installer`
    std::filesystem::path installer; // the Windows module installer; empty: shell-script installers
    std::filesystem::path pcGame;    // the Windows stand-in that PC games carry as their program;
                                     // missing: their program is stand-in bytes that Wine cannot run
};

// Registers every download of the catalogue with the store: game archives holding
// stand-in ROM files (a PC game's program is the Windows stand-in), emulator archives holding the stand-in emulator program and its
// configuration stores, module archives holding stand-in installers, and the update
// installer.
void registerDownloads(FileStore& store, const Catalogue& catalogue, const StandinPrograms& programs);

} // namespace demo
