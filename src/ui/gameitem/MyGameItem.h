#pragma once

#include "ui/gameitem/AbstractItem.h"
#include "utils/FileRemoval.h"

#include <QStringList>

#include <string>
#include <vector>

namespace Ui {
class MyGameItem;
}

// The tile of the my-games page: cover with remove, open-folder and rename buttons
// (rename only for imported games), name and the launch button. A removal deletes
// the game's library row and announces it through SignalMgr::gameRemoved; the
// removal thread (FileRemoval) then deletes the game's folder too when it is the
// game's own folder that the program made, or the files the program placed in a
// folder it did not make (OwnFiles::judgeGameFolder), and otherwise keeps the files.
// One toast tells the outcome when the files are done: "删除成功" only when nothing
// of the game is left, else what stayed. A game whose files cannot be found is asked
// about in words that say they are not deleted and where they stay.
// A removal confirmed after the page rebuilt its tiles is not carried out, and the
// user is told so. A rename stores the new name of the game by its id, also when
// the page rebuilt its tiles while the name was asked for, and announces it through
// SignalMgr::gameRenamed; a game that left the library meanwhile is told.
class MyGameItem : public AbstractItem {
    Q_OBJECT

public:
    explicit MyGameItem(QWidget* parent = nullptr);
    ~MyGameItem() override;

    void setDbGame(const db::Game& game) override;
    // Shows that these ROM files of the game cannot be found (none: the game is
    // whole): the cover says so and names them in its tool tip. The tile still offers
    // its launch, which says so too, and its removal.
    void setMissingFiles(const std::vector<std::wstring>& paths);

    QLabel* nameLabel() const override;
    QtFcLabel* iconLabel() const override;

private slots:
    void on_btnRemove_clicked();
    void on_btnOpen_clicked();
    void on_btnRename_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Deletes the game's row and hands its folder to the removal thread, which
    // deletes it where it may; false, with the cause told, when the row could not be
    // deleted (nothing is deleted then).
    bool removeGame();
    // Stores the typed name, without blanks at its ends, as the new name of the game
    // with that id and announces it; tells the outcome. A blank name (BlankText.h) is
    // refused in words; the current name again changes nothing. Uses nothing of a tile.
    static void renameGame(uint64_t id, const QString& current, const QString& typed);
    // Tells the outcome of a removal in one toast: success when nothing of the game
    // is left, otherwise what stayed and why. Uses nothing of a tile: the tile may be
    // gone when the removal ends.
    static void tellRemoval(const FileRemoval::Outcome& outcome);
    QString fullName() const;

    Ui::MyGameItem* ui;
    // The game's files that cannot be found now (setMissingFiles).
    QStringList missingFiles;
};
