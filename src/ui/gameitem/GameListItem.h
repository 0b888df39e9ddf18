#pragma once

#include "db/Game.h"

#include <QListWidgetItem>
#include <QStringList>

#include <string>
#include <vector>

// One game of a page's grid of tiles. The item holds the game's row and the tags
// its tile shows, so that the page orders, filters and removes games whose tiles
// are not built (VisibleTiles builds them near the view only); a tile, while it
// exists, holds its own copy of the row as well.
class GameListItem : public QListWidgetItem {
public:
    static constexpr int Type = QListWidgetItem::UserType + 1;

    GameListItem(db::Game game, QStringList tags)
        : QListWidgetItem(nullptr, Type)
        , game(std::move(game))
        , tags(std::move(tags))
    {
    }

    db::Game game;
    QStringList tags;
    // The ROM files of the game found missing, where its page looks for them.
    std::vector<std::wstring> missingFiles;
};
