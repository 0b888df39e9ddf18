#pragma once

#include "db/Game.h"
#include "ui/common/GameFlow.h"
#include "support/demo_service.h"
#include "support/isolated_home.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "utils/Config.h"

#include <QThreadPool>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class ProgressButton;

namespace gamepage {

// Stands in for the main window: records what the tiles hand to the flow.
class FlowRecorder : public QWidget, public GameFlow {
public:
    struct Call {
        uint64_t gameId;
        ProgressButton* button;
    };
    void onGameButtonClicked(const db::Game& game, ProgressButton* button) override
    {
        clicks.push_back({game.id, button});
    }
    void onLaunchGame(const db::Game& game, ProgressButton* button) override { launches.push_back({game.id, button}); }

    std::vector<Call> clicks;
    std::vector<Call> launches;
};

// What the pages need around them: a settings record whose RomPath lies in a fresh
// folder, a fresh library database, the signal hub, the download manager, the image
// loader with its own cache folder and a recording stand-in for the main window;
// the log is captured. startDemoService() points every host at a local demo service.
class GamePageTest : public testsupport::IsolatedHome {
protected:
    void SetUp() override;
    void TearDown() override;

    void startDemoService();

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
    std::unique_ptr<Config> config;
    std::unique_ptr<FlowRecorder> window;
    QThreadPool pool;
    std::unique_ptr<testsupport::DemoService> demo;
    std::string demoBase;

private:
    std::unique_ptr<testsupport::ScopedEnv> tmpEnv;
    std::unique_ptr<testsupport::LogCapture> logs;
};

// The UTF-8 path with '/' separators.
std::string utf8(const std::filesystem::path& path);

} // namespace gamepage
