#pragma once

#include "catalogue.h"
#include "file_store.h"

#include <filesystem>

namespace demo {

// Registers every download of the catalogue with the store: game archives holding
// stand-in ROM files, emulator archives holding the stand-in emulator program and its
// configuration stores, module archives holding stand-in installers, and the update
// installer. `standinEmulator` is the native program the emulator archives carry.
void registerDownloads(FileStore& store, const Catalogue& catalogue,
                       const std::filesystem::path& standinEmulator);

} // namespace demo
