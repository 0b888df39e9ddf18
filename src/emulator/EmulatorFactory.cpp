/*
 * Chooses the adapter subclass for an emulator record and builds it around that record. PC-type
 * records get PcEmulator first, then a few catalogue ids get adapters of their own, then NDS-type
 * records get NdsEmulator, and every other record gets the base Emulator.
 */
#include "Emulator.h"

#include "FBAlphaEmulator.h"
#include "MameEmulator.h"
#include "NdsEmulator.h"
#include "PadEmulators.h"
#include "PcEmulator.h"

#include "db/DbUtil.h"
#include "utils/EmuType.h"

namespace {

// Catalogue ids of the emulators that need an adapter of their own.
enum CatalogueEmulatorId : int64_t {
    kFusion = 1220001,
    kMame = 1230001,
    kFceux = 1250001,
    kFBAlpha = 1260001,
    kProject64 = 1300001,
    kMamePlus = 1460001,
};

} // namespace

std::shared_ptr<Emulator> Emulator::create(const db::Emulator& row)
{
    // The PC check runs before the id switch, so a PC-type record keeps PcEmulator even when its
    // id is listed below.
    if (row.emu_type == PC)
        return std::make_shared<PcEmulator>(row);
    switch (row.id) {
    case kFusion:
        return std::make_shared<FusionPadEmulator>(row);
    case kMame:
    case kMamePlus:
        return std::make_shared<MameEmulator>(row);
    case kFceux:
        return std::make_shared<FceuxPadEmulator>(row);
    case kFBAlpha:
        return std::make_shared<FBAlphaEmulator>(row);
    case kProject64:
        return std::make_shared<Project64PadEmulator>(row);
    default:
        break;
    }
    // The NDS check runs after the switch, so a listed id wins over the NDS type.
    if (row.emu_type == NDS)
        return std::make_shared<NdsEmulator>(row);
    return std::make_shared<Emulator>(row);
}

std::shared_ptr<Emulator> Emulator::createByType(int type)
{
    db::Emulator row;
    // Returns null when the database has no emulator row for the type.
    if (!DbUtil::getEmulatorByType(type, row))
        return nullptr;
    return create(row);
}
