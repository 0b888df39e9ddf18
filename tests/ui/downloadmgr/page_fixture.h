#pragma once

#include "support/demo_service.h"
#include "support/isolated_home.h"

#include "ui/common/GameFlow.h"

#include <QWidget>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pagetest {

// Stands in for the main window: records the launches a page asks for.
class FlowDouble : public QWidget, public GameFlow {
public:
    void onGameButtonClicked(const db::Game& game, ProgressButton* button) override;
    void onLaunchGame(const db::Game& game, ProgressButton* button) override;

    std::vector<uint64_t> clicked;
    std::vector<uint64_t> launched;
};

// The application's objects as the program makes them (settings, log, library
// database, download manager, web client, image loader, signal hub), in a HOME of
// the test's own, with every host pointed at a local demo service.
class PageTest : public testsupport::IsolatedHome {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the demo service's misbehaviour switches; {} restores it.
    void misbehave(const nlohmann::json& mode) const { demo_->misbehave(mode); }
    // A catalogue game's library row as the service describes it.
    static void storeGame(uint64_t id, bool installed);

    std::string base;
    FlowDouble* window = nullptr;

private:
    std::unique_ptr<testsupport::DemoService> demo_;
};

// Processes events until the condition holds or the time is up; the last answer.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20));

} // namespace pagetest
