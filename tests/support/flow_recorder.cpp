/*
 * Each override appends the game's id and the button to clicks or launches, in call order.
 */
#include "support/flow_recorder.h"

#include "db/Game.h"

namespace testsupport {

void FlowRecorder::onGameButtonClicked(const db::Game& game, ProgressButton* button)
{
    clicks.push_back({game.id, button});
}

void FlowRecorder::onLaunchGame(const db::Game& game, ProgressButton* button)
{
    launches.push_back({game.id, button});
}

} // namespace testsupport
