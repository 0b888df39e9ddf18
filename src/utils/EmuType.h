#pragma once

#include <array>
#include <string_view>

// The platforms, numbered as the web service numbers them (stored as emu_type).
// The enumerator names are also the names of the game folders.
enum EmuType : int {
    ALLEMULATOR = 0,
    PS = 119,
    GBA = 120,
    SFC = 121,
    MD = 122,
    MAME = 123,
    GBC = 124,
    FC = 125,
    ARCADE = 126,
    NDS = 127,
    PSP = 129,
    N64 = 130,
    WSC = 131,
    DC = 133,
    PC = 138,
    WII = 140,
    PS2 = 142,
    MAMEPlus = 146,
    PCE = 148,
};

struct EmuTypeEntry {
    EmuType type;
    std::string_view name;
};

// Every platform with its game-folder name, in the order the folders are made.
inline constexpr std::array<EmuTypeEntry, 19> emuTypes{{
    {ALLEMULATOR, "ALLEMULATOR"},
    {PS, "PS"},
    {GBA, "GBA"},
    {SFC, "SFC"},
    {MD, "MD"},
    {MAME, "MAME"},
    {GBC, "GBC"},
    {FC, "FC"},
    {ARCADE, "ARCADE"},
    {NDS, "NDS"},
    {PSP, "PSP"},
    {N64, "N64"},
    {WSC, "WSC"},
    {DC, "DC"},
    {PC, "PC"},
    {WII, "WII"},
    {PS2, "PS2"},
    {MAMEPlus, "MAMEPlus"},
    {PCE, "PCE"},
}};

// The game-folder name of a platform; empty for a number that is no platform.
constexpr std::string_view emuTypeName(int type)
{
    for (const auto& entry : emuTypes) {
        if (entry.type == type)
            return entry.name;
    }
    return {};
}
