#pragma once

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
// game, and the get/launch button handed to the main window's flow while it follows
// no task. Every tile refreshes its button text when any game leaves the library, and
// shows its game's own state again when a task its button followed has ended.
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

protected:
    // Called once by each tile constructor that has a button.
    void setProgressButton(ProgressButton* progressButton);
    db::Game* mutableGame() { return game.get(); }
    // The name, elided to the name label's width, with the full name as tool tip.
    void showName(const QString& name);

    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void followGame();

    ProgressButton* button = nullptr;
    std::unique_ptr<db::Game> game;
    bool firstShow = true;
};
