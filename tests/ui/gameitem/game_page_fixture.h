#pragma once

#include "db/Game.h"
#include "support/app_fixture.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "utils/Config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace gamepage {

using testsupport::FlowRecorder;

// What the pages need around them: the program's application core
// (testsupport::AppTest) signed in, with RomPath in a fresh folder, a recording
// stand-in for the main window, and the log captured from the debug level on.
// startDemoService() points every host at a local demo service.
class GamePageTest : public testsupport::AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path romPath() const { return dir / "Games"; }
    std::string log() const;

    // A library row; catalogue games (type 1) lie in RomPath/<platform>/<id>,
    // imported ones in RomPath/LocalGame/<platform>/<id>.
    db::Game storeGame(uint64_t id, const std::string& name, int type = 2, int emuType = 125,
                       int64_t updateTime = 0) const;
    // A file below the game's folder, so that the folder exists.
    void writeRom(const db::Game& game, const std::string& file = "game.nes") const;
    bool rowExists(uint64_t id) const;

    testsupport::TempDir dir;
    Config* config = nullptr;
    FlowRecorder* window = nullptr;

private:
    std::unique_ptr<testsupport::ScopedEnv> tmpEnv;
    std::unique_ptr<testsupport::LogCapture> logs;
};

// The UTF-8 path with '/' separators.
std::string utf8(const std::filesystem::path& path);

} // namespace gamepage
