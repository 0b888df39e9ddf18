#pragma once

class ProgressButton;
class QWidget;

namespace db {
struct Game;
}

// The get, download and launch flow behind every game button. The main window
// implements it; tiles, the game information dialog and the download page reach it
// through OvUtil::mainWindow (GameFlow::of), so the pages never link the main window.
class GameFlow {
public:
    // The flow the window offers, or nullptr when the window is gone or offers none.
    static GameFlow* of(QWidget* window);

    // A click on a game button that follows no task: re-reads the game's row and
    // starts a get on "获取" or a launch on "启动".
    virtual void onGameButtonClicked(const db::Game& game, ProgressButton* button) = 0;
    // Starts the game in its emulator, or turns into an emulator download on the
    // button (which may be null) when the emulator or a system module is missing.
    virtual void onLaunchGame(const db::Game& game, ProgressButton* button) = 0;

protected:
    ~GameFlow() = default;
};
