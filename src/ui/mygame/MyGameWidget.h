#pragma once

#include <QMap>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class AbstractItem;
class GameListItem;
class LoadingWidget2;
class MissingFilesCheck;
class RescanJob;
class QAbstractButton;
class QPushButton;
class VisibleTiles;

namespace db {
struct Game;
}

namespace Ui {
class MyGameWidget;
}

// The my-games page: the installed games as library tiles, tagged with platform and
// kind, filtered by kind, platform and a keyword, ordered by time or by name (numbers
// inside names compare by value), each order in a direction the user toggles. It
// also imports local games, rebuilds the library from the game folders, and on its
// first showing renames catalogue games into the interface language.
//
// The grid's items hold the games; tiles are built only for the rows in view or
// near it (VisibleTiles), so a library of thousands of games opens at once.
//
// A game whose files cannot be found stays listed; its tile says so
// (MissingFilesCheck, at every listing and every showing of the page).
//
// GUI thread only. The long steps run behind the busy overlay; the library is read
// and the grid's rows made and ordered on the pool, and the rebuild from the game
// folders runs there too (RescanJob), the window answering meanwhile.
class MyGameWidget : public QWidget {
    Q_OBJECT

public:
    explicit MyGameWidget(QWidget* parent = nullptr);
    ~MyGameWidget() override;

    // The games of the library in the order the page shows them.
    static void sortGames(std::vector<db::Game>& games, bool byName, bool descending, int lang);

private slots:
    void on_cbEmulator_currentIndexChanged(int index);
    void onBtnImportClicked();
    void on_bgOrder_buttonClicked(QAbstractButton* btn);
    void on_bgGameType_buttonClicked(QAbstractButton* btn);
    void on_btnScan_clicked();

public slots:
    void filter();
    void onGameRemoved(uint64_t gameId);
    // Called at every switch to the page; works only the first time.
    void initIfNeed();

private:
    struct Rows {
        std::vector<std::unique_ptr<GameListItem>> items;
        std::vector<db::Game> games;  // as listed, for the look at their files
    };
    struct RowOrder {
        bool byName = false;
        bool descending = true;
        int lang = 0;
    };

    void init();
    void wrapFilterRow();
    // Rebuilds the grid from the library, read on the pool: the grid shows what it
    // showed until the rows arrive, and of rebuilds that overlap, only the last one's
    // rows are shown. The overlay, when given, stays until then.
    void reloadList(std::unique_ptr<LoadingWidget2> overlay = nullptr);
    // The grid's rows of these games, tagged and in the order of `order`. Any thread.
    static Rows makeRows(std::vector<db::Game> games, RowOrder order, QSize tileSize);
    RowOrder rowOrder() const;
    QSize rowSize();
    // Shows the rows of rebuild `load` unless a later one started; no rows: the library
    // could not be read, and the grid keeps what it shows. Ends the busy state.
    void showRows(uint64_t load, std::optional<Rows>& rows);
    bool rebuilding() const { return rebuildsStarted != rebuildShown; }
    void removeRows(uint64_t gameId);
    void renameRows(uint64_t gameId, const std::string& name);
    AbstractItem* buildTile(GameListItem* item);
    // Keeps the new name with the game's row of the grid, for the tile built for it
    // later and for the order and filter.
    void onGameRenamed(uint64_t gameId, const QString& name);
    void updateOrderIcons(QAbstractButton* btn);
    QWidget* overlayParent();
    // Looks again for the files of the games listed (read from the library on the
    // pool); their tiles show the answer.
    void checkFiles();
    void showMissingFiles(const std::map<uint64_t, std::vector<std::wstring>>& missing);

    Ui::MyGameWidget* ui;
    QPushButton* importButton = nullptr;
    QMap<QAbstractButton*, bool> orderDescending;
    QAbstractButton* lastOrderButton = nullptr;
    QAbstractButton* lastTypeButton = nullptr;
    bool firstShow = true;
    VisibleTiles* tiles = nullptr;
    QSize tileSize;
    // The grid's rebuilds: the number started and the one shown last. The first
    // showing is one; a rebuild asked for while it runs follows it.
    uint64_t rebuildsStarted = 0;
    uint64_t rebuildShown = 0;
    bool opening = false;
    bool rebuildAfterOpening = false;
    std::unique_ptr<LoadingWidget2> rebuildOverlay;
    // Games removed or renamed while a rebuild runs: its rows may have been read before.
    std::set<uint64_t> removedMeanwhile;
    std::map<uint64_t, std::string> renamedMeanwhile;
    MissingFilesCheck* filesCheck = nullptr;
    // The rebuild from the game folders while it runs, and its overlay.
    RescanJob* rescan = nullptr;
    std::unique_ptr<LoadingWidget2> rescanOverlay;
};
