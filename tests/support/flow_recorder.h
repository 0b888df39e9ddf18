#pragma once

#include "ui/common/GameFlow.h"

#include <QWidget>

#include <cstdint>
#include <vector>

namespace testsupport {

// Stands in for the main window: records what tiles, dialogs and pages hand to the
// get, download and launch flow, and does nothing else.
class FlowRecorder : public QWidget, public GameFlow {
public:
    struct Call {
        uint64_t gameId;
        ProgressButton* button;
    };

    void onGameButtonClicked(const db::Game& game, ProgressButton* button) override;
    void onLaunchGame(const db::Game& game, ProgressButton* button) override;

    std::vector<Call> clicks;
    std::vector<Call> launches;
};

} // namespace testsupport
