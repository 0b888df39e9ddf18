#pragma once

#include "utils/web/apifox/Emulator.h"
#include "utils/web/apifox/Game.h"
#include "db/Emulator.h"
#include "db/Game.h"

#include <cstdint>
#include <string>

// Catalogue records as library rows. Numbers in text are read like std::stoi
// (leading blanks, a sign, digits, anything after them ignored). When a number
// cannot be read the result is false and the row is left as it was.

// Every member of the row but installed; dependencies only when the record
// has them.
bool toDbEmulator(const apifox::EmulatorBase& e, db::Emulator& row);

// id, icon, size, name, type 1, lang, emu_type, the game folder under RomPath,
// the play address as the only file of a PC game, the download file name.
bool toDbGame(const apifox::Game& g, db::Game& row);

// The folder of a catalogue game under the download folder set now:
// RomPath/<EmuType name>/<id>, the platform's name an empty component for a
// platform not in the table. Any thread.
std::string catalogueGameFolder(int type, int64_t id);
