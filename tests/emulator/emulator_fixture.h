#pragma once

#include "support/isolated_home.h"
#include "support/log_capture.h"

#include "db/Emulator.h"
#include "utils/Config.h"
#include "db/Game.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

// A private home with the program's data folder, settings and library database,
// the log captured, and helpers that install the stand-in emulator the way the
// download of an emulator leaves it: its program and the two shipped stores.
class EmulatorTest : public testsupport::IsolatedHome {
public:
    // An emulator row running the stand-in program, with one key file and one
    // settings file; not stored.
    static db::Emulator standinRow(int64_t id, int type);

protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the install folder of the row with the stand-in program (or `program`)
    // as its first executable and the shipped stores' files (store-relative path ->
    // content), and stores the row as installed. Returns the install folder.
    std::filesystem::path install(const db::Emulator& row, const std::map<std::string, std::string>& gamepadStore,
                                  const std::map<std::string, std::string>& keyboardStore,
                                  const std::filesystem::path& program = standinProgram());

    // A catalogue game of the platform whose ROM file lies in its game folder.
    db::Game game(int type, const std::string& romName) const;
    std::wstring romPathOf(const db::Game& game) const;

    // The runs the stand-in program recorded in that folder (an empty array when none).
    static nlohmann::json runsIn(const std::filesystem::path& folder);

    std::string log() const;

    static std::filesystem::path standinProgram();

    std::filesystem::path dataDir() const { return dataHome() / "Orvane"; }
    std::filesystem::path romDir() const { return home() / "Games"; }

    std::unique_ptr<Config> config;

private:
    std::unique_ptr<testsupport::LogCapture> logs_;
};

std::wstring wide(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);
