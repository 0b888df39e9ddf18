/*
 * Builds, at compile time, the FCEUX option table that FceuxConfig loads into and saves from. Each
 * option pairs a key with a pointer into storage defined here and a width that selects the value
 * codec. Defaults are written once as key/value arrays, and valuesOf copies them into the mutable
 * value arrays that hold the live values. TableBuilder appends options in the order they are
 * listed and checks their count. bindingBlock fills binding blocks from lists of scan codes. All
 * storage lives for the whole process and is shared by every FceuxConfig.
 */
#include "FceuxOptions.h"

#include <cstddef>
#include <initializer_list>
#include <stdexcept>

namespace {

// A key with its default. The key at index i of a defaults array belongs to the value at index i
// of the array made from it, which TableBuilder::numbers relies on.
template <typename T>
struct OptionDefault {
    const char* key;
    T value;
};

template <typename T, std::size_t N>
constexpr std::array<T, N> valuesOf(const std::array<OptionDefault<T>, N>& defaults)
{
    // Value-initialized first, then every slot receives the default at the same index, so the live
    // values start as the listed defaults.
    std::array<T, N> values{};
    for (std::size_t i = 0; i < N; ++i)
        values[i] = defaults[i].value;
    return values;
}

// A block of binding records; record r binds scanCodes[r] (count 1), records
// beyond the list are all zero.
template <std::size_t Records>
constexpr std::array<std::uint8_t, Records * kFceuxBindingRecordSize> bindingBlock(
    std::initializer_list<std::uint16_t> scanCodes)
{
    // Each record stores its 16-bit code low byte first at offset 8 and a count byte at offset 16.
    // For example, code 0x1C2 would be stored as bytes C2 01.
    constexpr std::size_t kButtonOffset = 8;
    constexpr std::size_t kCountOffset = 16;
    // The block starts zeroed, so records past the end of the list keep a zero code and a zero
    // count.
    std::array<std::uint8_t, Records * kFceuxBindingRecordSize> block{};
    std::size_t record = 0;
    for (std::uint16_t code : scanCodes) {
        const std::size_t start = record++ * kFceuxBindingRecordSize;
        block[start + kButtonOffset] = code & 0xFF;
        block[start + kButtonOffset + 1] = code >> 8;
        block[start + kCountOffset] = 1;
    }
    return block;
}

// Builds a table of exactly Count options plus its end marker; a wrong count
// fails the compilation.
template <std::size_t Count>
class TableBuilder {
public:
    // Width 0 marks a text option. Its value is the address of a char* slot, which FceuxConfig
    // frees and replaces on load.
    template <std::size_t N>
    constexpr TableBuilder& texts(const std::array<const char*, N>& keys, std::array<char*, N>& values)
    {
        for (std::size_t i = 0; i < N; ++i)
            add({keys[i], &values[i], 0});
        return *this;
    }

    // The width is sizeof(T): 1 for uint8_t, 4 for int32_t and 8 for double. The doubles therefore
    // take the base64 form, since only widths 1, 2 and 4 are written as decimal.
    template <typename T, std::size_t N>
    constexpr TableBuilder& numbers(const std::array<OptionDefault<T>, N>& defaults, std::array<T, N>& values)
    {
        for (std::size_t i = 0; i < N; ++i)
            add({defaults[i].key, &values[i], static_cast<int>(sizeof(T))});
        return *this;
    }

    // The width is the block's whole byte count, for example 192 for the palette, so blocks are
    // always saved as base64.
    template <std::size_t N>
    constexpr TableBuilder& block(const char* key, std::array<std::uint8_t, N>& value)
    {
        add({key, value.data(), static_cast<int>(N)});
        return *this;
    }

    template <std::size_t N>
    constexpr TableBuilder& nested(const std::array<FceuxOption, N>& table)
    {
        // The value field is a plain pointer. forEachOption casts it back to const FceuxOption* to
        // walk the nested table.
        add({nullptr, const_cast<FceuxOption*>(table.data()), 0});
        return *this;
    }

    constexpr std::array<FceuxOption, Count + 1> done() const
    {
        // Throwing during constant evaluation makes the table's initializer ill-formed, which is
        // how a wrong Count stops compilation.
        if (used_ != Count)
            throw std::logic_error("option count");
        return entries_;
    }

private:
    constexpr void add(const FceuxOption& option)
    {
        // An extra option would overwrite the end marker at index Count, so this case throws as
        // well.
        if (used_ == Count)
            throw std::logic_error("option count");
        entries_[used_++] = option;
    }

    // Value-initialized, so the entry at index Count keeps a null key and value and acts as the
    // end marker.
    std::array<FceuxOption, Count + 1> entries_{};
    std::size_t used_ = 0;
};

// ---- The first top-level options -------------------------------------------

constexpr auto kFirstTextKeys = std::to_array<const char*>({
    "recent_files[0]", "recent_files[1]", "recent_files[2]", "recent_files[3]", "recent_files[4]",
    "recent_files[5]", "recent_files[6]", "recent_files[7]", "recent_files[8]", "recent_files[9]",
    "memw_recent_files[0]", "memw_recent_files[1]", "memw_recent_files[2]", "memw_recent_files[3]",
    "memw_recent_files[4]",
    "recent_lua[0]", "recent_lua[1]", "recent_lua[2]", "recent_lua[3]", "recent_lua[4]",
    "recent_movie[0]", "recent_movie[1]", "recent_movie[2]", "recent_movie[3]", "recent_movie[4]",
    "ramWatchRecent[0]", "ramWatchRecent[1]", "ramWatchRecent[2]", "ramWatchRecent[3]", "ramWatchRecent[4]",
    "recentProjectsArray[0]", "recentProjectsArray[1]", "recentProjectsArray[2]", "recentProjectsArray[3]",
    "recentProjectsArray[4]", "recentProjectsArray[5]", "recentProjectsArray[6]", "recentProjectsArray[7]",
    "recentProjectsArray[8]", "recentProjectsArray[9]",
    "ResumeROM", "\"odroms\"", "\"odnonvol\"", "\"odstates\"", "\"odfdsrom\"", "\"odsnaps\"", "\"odcheats\"",
    "\"odmovies\"", "\"odmemwatch\"", "\"odmacro\"", "\"odinput\"", "\"odlua\"", "\"odavi\"", "\"odbase\"",
});
// Text slots start null. A text key missing from the file is therefore saved with an empty value
// until load sets it.
std::array<char*, kFirstTextKeys.size()> firstTexts{};

constexpr auto kFirstBytes = std::to_array<OptionDefault<std::uint8_t>>({
    {"AutoResumePlay", 0}, {"gNoBGFillColor", 255}, {"force_grayscale", 0}, {"muteTurbo", 1},
});
// The live byte values, in the order of kFirstBytes.
auto firstBytes = valuesOf(kFirstBytes);

constexpr auto kDoubles = std::to_array<OptionDefault<double>>({
    {"winsizemulx", 1.0}, {"winsizemuly", 1.0}, {"tvAspectX", 4.0}, {"tvAspectY", 3.0},
});
auto doubles = valuesOf(kDoubles);

// 192 bytes, all zero until a "cpalette" line is loaded.
std::array<std::uint8_t, 192> palette{};
// One 32-bit 1 (little-endian), then eight zero bytes.
std::array<std::uint8_t, 12> inputType{1};

// The quote characters belong to these keys, so a file line must carry them exactly as written
// here to match.
constexpr auto kFirstInts = std::to_array<OptionDefault<std::int32_t>>({
    {"ntsccol", 0}, {"ntsctint", 0}, {"ntschue", 0}, {"\"palyo\"", 0}, {"\"genie\"", 0}, {"\"fs\"", 0},
    {"\"vgamode\"", 0}, {"\"sound\"", 1}, {"\"sicon\"", 1}, {"newppu", 0}, {"winspecial", 0},
    {"NTSCwinspecial", 0}, {"soundrate", 44100}, {"soundbuftime", 50}, {"soundoptions", 6},
    {"soundquality", 1}, {"soundvolume", 150}, {"soundTrianglevol", 256}, {"soundSquare1vol", 256},
    {"soundSquare2vol", 256}, {"soundNoisevol", 256}, {"soundPCMvol", 256}, {"goptions", 1},
    {"\"eoptions\"", 1261569}, {"\"vmcx\"", 0}, {"\"vmcy\"", 0}, {"\"vmcb\"", 0}, {"\"vmcf\"", 3},
    {"\"vmcxs\"", 1}, {"\"vmcys\"", 1}, {"\"vmspecial\"", 0}, {"\"srendline\"", 8}, {"\"erendline\"", 231},
    {"\"srendlinep\"", 0}, {"\"erendlinep\"", 239}, {"directDrawModeWindowed", 0},
    {"directDrawModeFullscreen", 2}, {"winsync", 0}, {"\"988fssync\"", 0}, {"ismaximized", 0},
    {"maxconbskip", 32}, {"ffbskip", 32},
});
// The live 32-bit values, written as signed decimal numbers on save.
auto firstInts = valuesOf(kFirstInts);

// ---- Network play -----------------------------------------------------------

constexpr auto kNetworkInts = std::to_array<OptionDefault<std::int32_t>>({
    {"remotetport", 4046}, {"netlocalplayers", 1},
});
// Only starting values; a file line with the key replaces each one on load.
auto networkInts = valuesOf(kNetworkInts);

constexpr auto kNetworkTextKeys = std::to_array<const char*>({
    "netgamekey", "netplayhost", "netplaynick", "netpassword",
});
// Filled with new[] arrays by load, and never freed except when a later load replaces them.
std::array<char*, kNetworkTextKeys.size()> networkTexts{};

// ---- Input bindings -----------------------------------------------------------

auto powerPad = bindingBlock<24>({0x18, 0x19, 0x1A, 0x1B, 0x25, 0x26, 0x27, 0x28, 0x32, 0x33, 0x34, 0x35,
                                  0x18, 0x19, 0x1A, 0x1B, 0x25, 0x26, 0x27, 0x28, 0x32, 0x33, 0x34, 0x35});
// The template argument sets the record count. Listed codes fill the first records, and any later
// records stay zero.
auto quizKing = bindingBlock<6>({0x10, 0x11, 0x12, 0x13, 0x14, 0x15});
auto familyTrainer = bindingBlock<12>({0x18, 0x19, 0x1A, 0x1B, 0x25, 0x26, 0x27, 0x28, 0x32, 0x33, 0x34, 0x35});
auto hyperShot = bindingBlock<4>({0x10, 0x11, 0x12, 0x13});
auto mahjong = bindingBlock<21>({0x10, 0x11, 0x12, 0x13, 0x14, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23,
                                 0x24, 0x25, 0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32});
// Three presets, each kFceuxPadCount * kFceuxPadSize bytes like GamePadConfig, all zero until
// loaded.
std::array<std::uint8_t, kFceuxPadCount * kFceuxPadSize> gamePadPreset1{};
std::array<std::uint8_t, kFceuxPadCount * kFceuxPadSize> gamePadPreset2{};
std::array<std::uint8_t, kFceuxPadCount * kFceuxPadSize> gamePadPreset3{};
auto familyKeyboard = bindingBlock<72>({
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
    0x0C, 0x0D, 0x2B, 0x0E, 0x01, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x29, 0x1A, 0x1C,
    0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x1B, 0x52, 0x2A, 0x2C, 0x2D, 0x2E,
    0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0xB8, 0x36, 0x38, 0x39, 0xD3, 0xCF, 0xD1, 0xC8, 0xCB, 0xCD, 0xD0,
});
// As with the other blocks, records beyond the listed codes stay zero.
auto suborKeyboard = bindingBlock<96>({
    0x01, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58, 0x45, 0x29, 0x02, 0x03, 0x04,
    0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0xD2, 0xC7, 0xC9, 0xC5, 0xB5, 0x37, 0x4A, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0xD3, 0xCA, 0xD1, 0x47, 0x48,
    0x49, 0x4E, 0x3A, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x4B, 0x4C, 0x4D, 0x2A,
    0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x2B, 0xC8, 0x4F, 0x50, 0x51, 0x1D, 0x38, 0x39,
    0xCB, 0xD0, 0xCD, 0x52, 0x53,
});

// ---- Command mapping ----------------------------------------------------------

std::array<std::uint8_t, 472> commandMapping{};

// ---- The further top-level options -------------------------------------------

constexpr auto kFurtherInts = std::to_array<OptionDefault<std::int32_t>>({
    {"autoHoldKey", 0}, {"autoHoldClearKey", 0}, {"frame_display", 0}, {"rerecord_display", 0},
    {"input_display", 0}, {"EnableBackgroundInput", 0}, {"frameAdvance_Delay", 10}, {"EnableAutosave", 0},
    {"AutosaveQty", 4}, {"AutosaveFrequency", 256}, {"allowUDLR", 0}, {"debuggerFontSize", 15},
    {"hexeditorFontSize", 15}, {"frameSkipAmt", 18}, {"fps_scale_frameadvance", 0}, {"ChtPosX", 0},
    {"ChtPosY", 0}, {"DbgPosX", 0}, {"DbgPosY", 0}, {"DbgSizeX", -1}, {"DbgSizeY", -1}, {"MemViewSizeX", 630},
    {"MemViewSizeY", 300}, {"MemView_wndx", 0}, {"MemView_wndy", 0}, {"MemView_HighlightActivity_FadingPeriod", 16},
    {"MemFind_wndx", 0}, {"MemFind_wndy", 0}, {"NTViewPosX", 0}, {"NTViewPosY", 0}, {"PPUViewPosX", 0},
    {"PPUViewPosY", 0}, {"MainWindow_wndx", 0}, {"MainWindow_wndy", 0}, {"MemWatch_wndx", 0},
    {"MemWatch_wndy", 0}, {"Monitor_wndx", 0}, {"Monitor_wndy", 0}, {"logging_options", 723},
    {"log_lines_option", 5}, {"Tracer_wndx", 0}, {"Tracer_wndy", 0}, {"Tracer_wndWidth", 640},
    {"Tracer_wndHeight", 500}, {"CDLogger_wndx", 0}, {"CDLogger_wndy", 0}, {"GGConv_wndx", 0},
    {"GGConv_wndy", 0}, {"TextHookerPosX", 0}, {"TextHookerPosY", 0}, {"MetaPosX", 0}, {"MetaPosY", 0},
    {"MLogPosX", 0}, {"MLogPosY", 0}, {"pauseAfterPlayback", 0}, {"closeFinishedMovie", 0},
    {"suggestReadOnlyReplay", 1}, {"AFon", 1}, {"AFoff", 1}, {"AutoFireOffset", 0}, {"DesynchAutoFire", 0},
    {"taseditorConfig.windowX", 0}, {"taseditorConfig.windowY", 0}, {"taseditorConfig.windowWidth", 0},
    {"taseditorConfig.windowHeight", 0}, {"taseditorConfig.savedWindowX", 0},
    {"taseditorConfig.savedWindowY", 0}, {"taseditorConfig.savedWindowWidth", 0},
    {"taseditorConfig.savedWindowHeight", 0}, {"taseditorConfig.findnoteWindowX", 0},
    {"taseditorConfig.findnoteWindowY", 0}, {"taseditorConfig.superimpose", 0},
    {"taseditorConfig.greenzoneCapacity", 10000}, {"taseditorConfig.maxUndoLevels", 100},
    {"taseditorConfig.lastExportedInputType", 0}, {"taseditorConfig.projectSavingOptions_GreenzoneSavingMode", 0},
    {"taseditorConfig.saveCompact_GreenzoneSavingMode", 3}, {"taseditorConfig.autosavePeriod", 15},
    {"taseditorConfig.currentPattern", 0}, {"ClipSidesOffset", 0}, {"PPUViewRefresh", 15},
    {"NTViewRefresh", 15}, {"CurrentState", 0}, {"HexRowHeightBorder", 0}, {"HexBackColorR", 255},
    {"HexBackColorG", 255}, {"HexBackColorB", 255}, {"HexForeColorR", 0}, {"HexForeColorG", 0},
    {"HexForeColorB", 0}, {"HexFreezeColorR", 0}, {"HexFreezeColorG", 0}, {"HexFreezeColorB", 255},
    {"RomFreezeColorR", 255}, {"RomFreezeColorG", 0}, {"RomFreezeColorB", 0}, {"ramw_x", 0}, {"ramw_y", 0},
});
// The live values, in the order of kFurtherInts. The table holds their addresses for the life of
// the process.
auto furtherInts = valuesOf(kFurtherInts);

constexpr auto kFurtherTextKeys = std::to_array<const char*>({
    "MemWatchDir", "taseditorConfigLastAuthorName",
});
// Null until loaded, like the other text slots.
std::array<char*, kFurtherTextKeys.size()> furtherTexts{};

constexpr auto kFurtherBytes = std::to_array<OptionDefault<std::uint8_t>>({
    {"MemWatchLoadOnStart", 0}, {"MemWatchLoadFileOnStart", 0}, {"MemWCollapsed", 0}, {"BindToMain", 0},
    {"frameAdvanceLagSkip", 0}, {"debuggerAutoload", 0}, {"symbDebugEnabled", 1},
    {"debuggerSaveLoadDEBFiles", 1}, {"debuggerDisplayROMoffsets", 0}, {"fullSaveStateLoads", 0},
    {"MemView_HighlightActivity", 1}, {"MemView_HighlightActivity_FadeWhenPaused", 0},
    {"PPUView_maskUnusedGraphics", 1}, {"PPUView_invertTheMask", 0}, {"autosaveCDL", 1}, {"autoloadCDL", 1},
    {"autoresumeCDLogging", 0}, {"taseditorConfig.windowIsMaximized", 0},
    {"taseditorConfig.findnoteMatchCase", 0}, {"taseditorConfig.findnoteSearchUp", 0},
    {"taseditorConfig.followPlaybackCursor", 1}, {"taseditorConfig.turboSeek", 0},
    {"taseditorConfig.autoRestoreLastPlaybackPosition", 0}, {"taseditorConfig.recordingUsePattern", 0},
    {"taseditorConfig.enableLuaAutoFunction", 1}, {"taseditorConfig.displayBranchesTree", 0},
    {"taseditorConfig.displayBranchScreenshots", 1}, {"taseditorConfig.displayBranchDescriptions", 1},
    {"taseditorConfig.enableHotChanges", 1}, {"taseditorConfig.followUndoContext", 1},
    {"taseditorConfig.followMarkerNoteContext", 1}, {"taseditorConfig.enableGreenzoning", 1},
    {"taseditorConfig.autofirePatternSkipsLag", 1}, {"taseditorConfig.autoAdjustInputAccordingToLag", 1},
    {"taseditorConfig.drawInputByDragging", 1}, {"taseditorConfig.combineConsecutiveRecordingsAndDraws", 0},
    {"taseditorConfig.use1PKeysForAllSingleRecordings", 1}, {"taseditorConfig.useInputKeysForColumnSet", 0},
    {"taseditorConfig.bindMarkersToInput", 1}, {"taseditorConfig.emptyNewMarkerNotes", 1},
    {"taseditorConfig.oldControlSchemeForBranching", 0}, {"taseditorConfig.branchesRestoreEntireMovie", 1},
    {"taseditorConfig.HUDInBranchScreenshots", 1}, {"taseditorConfig.autopauseAtTheEndOfMovie", 1},
    {"taseditorConfig.lastExportedSubtitlesStatus", 0}, {"taseditorConfig.projectSavingOptions_SaveInBinary", 1},
    {"taseditorConfig.projectSavingOptions_SaveMarkers", 1}, {"taseditorConfig.projectSavingOptions_SaveBookmarks", 1},
    {"taseditorConfig.projectSavingOptions_SaveHistory", 1}, {"taseditorConfig.projectSavingOptions_SavePianoRoll", 1},
    {"taseditorConfig.projectSavingOptions_SaveSelection", 1}, {"taseditorConfig.saveCompact_SaveInBinary", 1},
    {"taseditorConfig.saveCompact_SaveMarkers", 1}, {"taseditorConfig.saveCompact_SaveBookmarks", 1},
    {"taseditorConfig.saveCompact_SaveHistory", 0}, {"taseditorConfig.saveCompact_SavePianoRoll", 1},
    {"taseditorConfig.saveCompact_SaveSelection", 0}, {"taseditorConfig.autosaveEnabled", 1},
    {"taseditorConfig.autosaveSilent", 1}, {"taseditorConfig.tooltipsEnabled", 1}, {"lagCounterDisplay", 0},
    {"oldInputDisplay", 0}, {"movieSubtitles", 1}, {"subtitlesOnAVI", 0}, {"bindSavestate", 1},
    {"autoMovieBackup", 0}, {"rightClickEnabled", 1}, {"fullscreenByDoubleclick", 0}, {"AutoRWLoad", 0},
    {"RWSaveWindowPos", 0}, {"backupSavestates", 1}, {"compressSavestates", 1}, {"pauseWhileActive", 0},
    {"enableHUDrecording", 0}, {"disableMovieMessages", 0}, {"replaceP2StartWithMicrophone", 0},
    {"SingleInstanceOnly", 0}, {"Show_FPS", 0},
});
// The live byte values, in the order of kFurtherBytes.
auto furtherBytes = valuesOf(kFurtherBytes);

// ---- The tables -------------------------------------------------------------

constexpr auto kNetworkTable = TableBuilder<6>()
    .numbers(kNetworkInts, networkInts)
    .texts(kNetworkTextKeys, networkTexts)
    .done();

// GamePadConfig points at fceuxGamePadConfig, which is defined outside this namespace and is the
// block that FceuxConfig::setPadGuid patches.
constexpr auto kBindingTable = TableBuilder<11>()
    .block("powerpadsc", powerPad)
    .block("QuizKingButtons", quizKing)
    .block("FTrainerButtons", familyTrainer)
    .block("HyperShotButtons", hyperShot)
    .block("MahjongButtons", mahjong)
    .block("GamePadConfig", fceuxGamePadConfig)
    .block("GamePadPreset1", gamePadPreset1)
    .block("GamePadPreset2", gamePadPreset2)
    .block("GamePadPreset3", gamePadPreset3)
    .block("fkbmap", familyKeyboard)
    .block("suborkbmap", suborKeyboard)
    .done();

// A single 472-byte block, saved as base64 and all zero until loaded.
constexpr auto kCommandTable = TableBuilder<1>()
    .block("FCEUD_CommandMapping", commandMapping)
    .done();

// 106 options, three nested tables, 178 options.
constexpr auto kOptionTable = TableBuilder<106 + 3 + 178>()
    .texts(kFirstTextKeys, firstTexts)
    .numbers(kFirstBytes, firstBytes)
    .numbers(kDoubles, doubles)
    .block("\"cpalette\"", palette)
    .block("\"InputType\"", inputType)
    .numbers(kFirstInts, firstInts)
    .nested(kNetworkTable)
    .nested(kBindingTable)
    .nested(kCommandTable)
    .numbers(kFurtherInts, furtherInts)
    .texts(kFurtherTextKeys, furtherTexts)
    .numbers(kFurtherBytes, furtherBytes)
    .done();

} // namespace

// Pad 0 binds eight keys; pads 1 to 3 are empty.
std::array<std::uint8_t, kFceuxPadCount * kFceuxPadSize> fceuxGamePadConfig =
    bindingBlock<kFceuxPadCount * kFceuxRecordsPerPad>({0x21, 0x20, 0x1F, 0x1C, 0xC8, 0xD0, 0xCB, 0xCD});

// Points at the top level of kOptionTable. Its size is fixed at compile time by the count check in
// TableBuilder::done, and its end marker lets forEachOption stop without a length.
const FceuxOption* const fceuxOptionTable = kOptionTable.data();
