#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>

class ProgressButton;
class QLabel;
class QtFcLabel;

namespace db {
struct Game;
}

// The common part of the game tiles: the tile's own copy of its library row, the
// cover loaded through the image loader, the name elided once to the label's width
// (the full name as tool tip), the information dialog on a click on a catalogue
// game (from the keyboard: Enter or Space on its cover, then a Tab stop), and the
// get/launch button handed to the main window's flow while it follows no task. Every tile refreshes its button text when any game leaves the library,
// shows its game's own state again when a task its button followed has ended, and
// takes its game's new name when the game is renamed (SignalMgr::gameRenamed).
//
// GUI thread only.
class AbstractItem : public QWidget {
    Q_OBJECT

public:
    explicit AbstractItem(QWidget* parent);
    ~AbstractItem() override;

    // Takes a copy of the game, points the button at it and loads the cover.
    virtual void setDbGame(const db::Game& game);
    // Hands the tags to the cover, when there is one; tags only accumulate.
    void setTags(const QStringList& tags);

    // The tile's copy of its game; null before setDbGame.
    const db::Game* dbGame() const { return game.get(); }
    ProgressButton* progressButton() const { return button; }

    virtual QLabel* nameLabel() const = 0;
    virtual QtFcLabel* iconLabel() const { return nullptr; }

public slots:
    void onBtnProgressClicked();
    void onGameRemoved(uint64_t gameId);
    // Shows the new name when the tile stands for that game.
    void onGameRenamed(uint64_t gameId, const QString& name);

protected:
    // Called once by each tile constructor that has a button.
    void setProgressButton(ProgressButton* progressButton);
    // Follows the tile across a wait (a question, a dialog) in which its grid may let
    // it go: a grid that rebuilds or drops its tiles hides each one at once and deletes
    // it in a later turn of the event loop. Made before the wait, asked after it.
    class GridWatch {
    public:
        explicit GridWatch(AbstractItem* tile) : tile(tile), hiddenBefore(tile->isHidden()) {}
        // Whether the tile still stands for its row: neither deleted nor hidden meanwhile.
        bool stillInTheGrid() const { return tile && (hiddenBefore || !tile->isHidden()); }

    private:
        QPointer<AbstractItem> tile;
        bool hiddenBefore;
    };
    // The name, elided to the name label's width, with the full name as tool tip.
    void showName(const QString& name);

    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void followGame();
    // A catalogue game: the tile opens its information.
    bool showsGameInfo() const;

    ProgressButton* button = nullptr;
    std::unique_ptr<db::Game> game;
    bool firstShow = true;
};
