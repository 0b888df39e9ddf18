#include "emulator_fixture.h"

#include "emulator/ConfigItem.h"
#include "utils/EmulatorUtil.h"
#include "db/DbUtil.h"
#include "support/temp_dir.h"
#include "utils/Config.h"
#include "utils/OvUtil.h"

#include <helmkit/strings.h>

#include <QCoreApplication>

#include <fstream>

namespace fs = std::filesystem;

std::wstring wide(const fs::path& path)
{
    return helmkit::utf8ToWide(path.string());
}

// Creates missing parent folders and truncates, so a second write replaces the content instead of
// appending to it.
void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void EmulatorTest::SetUp()
{
    IsolatedHome::SetUp();
    fs::create_directories(dataDir());
    // Code under test reads these globals rather than fixture members, so they must be set before
    // any launch.
    OvUtil::dataDir = wide(dataDir());
    config = std::make_unique<Config>(wide(dataDir() / "orvane.cfg"));
    config->RomPath = wide(romDir());
    config->ControlMode = CONTROL_GAMEPAD;
    // `OvUtil` holds only a raw pointer to the fixture-owned `Config`. `TearDown` clears it so no
    // later code reaches a destroyed object.
    OvUtil::config = config.get();
    DbUtil::init(wide(dataDir() / "orvane.db"));

    logs_ = std::make_unique<testsupport::LogCapture>("%L | %v", spdlog::level::debug);
}

void EmulatorTest::TearDown()
{
    // Capture ends before the home is torn down, and the global config is cleared before `config`
    // itself is destroyed.
    logs_.reset();
    OvUtil::config = nullptr;
    IsolatedHome::TearDown();
}

db::Emulator EmulatorTest::standinRow(int64_t id, int type)
{
    db::Emulator row;
    row.id = id;
    row.emu_type = type;
    row.name = "Standin" + std::to_string(type);
    row.version = "1.0.0";
    row.executes = {"standin-emulator"};
    row.key_configs = nlohmann::json(std::vector<ConfigItem>{{std::nullopt, "keys.cfg", "cfg/keys.cfg"}}).dump();
    row.set_configs =
        nlohmann::json(std::vector<ConfigItem>{{std::nullopt, "settings.ini", "cfg/settings.ini"}}).dump();
    return row;
}

fs::path EmulatorTest::install(const db::Emulator& row, const std::map<std::string, std::string>& gamepadStore,
                               const std::map<std::string, std::string>& keyboardStore, const fs::path& program)
{
    db::Emulator stored = row;
    stored.installed = true;
    DbUtil::storage()->replace(stored);
    // The folder is the one `EmulatorUtil` derives from the row's type and name, so a later launch
    // looks in the same place.
    const fs::path folder(helmkit::wideToUtf8(EmulatorUtil::getEmuDir(static_cast<int>(row.emu_type), row.name)));
    fs::create_directories(folder);
    // A row without executables gets no program copied; the shipped stores are still written.
    if (!row.executes.empty())
        fs::copy_file(program, folder / row.executes.front(), fs::copy_options::overwrite_existing);
    for (const auto& [file, content] : gamepadStore)
        writeFile(folder / "GamePadCfg" / file, content);
    for (const auto& [file, content] : keyboardStore)
        writeFile(folder / "KeyBoardCfg" / file, content);
    return folder;
}

db::Game EmulatorTest::game(int type, const std::string& romName) const
{
    db::Game game;
    // The id is derived only from the type. Two calls for the same platform therefore share one
    // ROM folder, for example type T gives 1000000+T.
    game.id = 1000000 + static_cast<uint64_t>(type);
    game.emu_type = type;
    game.type = 1;
    game.save_menu = (romDir() / std::to_string(game.id)).string();
    game.filenames = {romName};
    writeFile(fs::path(game.save_menu) / romName, "rom bytes");
    return game;
}

std::wstring EmulatorTest::romPathOf(const db::Game& game) const
{
    return wide(fs::path(game.save_menu) / game.filenames.front());
}

nlohmann::json EmulatorTest::runsIn(const fs::path& folder)
{
    const std::string text = testsupport::readFile(folder / "standin-run.json");
    // An empty read means no run file was written. That case yields an empty array instead of a
    // parse error.
    return text.empty() ? nlohmann::json::array() : nlohmann::json::parse(text);
}

std::string EmulatorTest::log() const
{
    return logs_->text();
}

fs::path EmulatorTest::standinProgram()
{
    return fs::path(QCoreApplication::applicationDirPath().toStdString()) / "orvane-standin-emulator";
}
