#include "ui/gameitem/MyGameItem.h"

#include "db/DbUtil.h"
#include "ui/common/SignalMgr.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/dialogs/MessageBox2.h"
#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/DownloadTypes.h"
#include "utils/GameUtil.h"
#include "utils/LibraryNotice.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"

#include "ui_MyGameItem.h"

#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <QCoreApplication>
#include <QHash>
#include <QIcon>
#include <QPointer>

namespace {

// The tiles' small icons, parsed once and shared by every tile: a library shows
// thousands of tiles. The theme that supplies them does not change while the
// program runs (a theme change restarts it).
class IconCache : public QObject {
public:
    using QObject::QObject;
    QHash<QString, QIcon> icons;
};

QIcon sharedIcon(const QString& path)
{
    static QPointer<IconCache> cache;
    if (!cache)
        cache = new IconCache(QCoreApplication::instance());
    auto found = cache->icons.constFind(path);
    if (found == cache->icons.constEnd())
        found = cache->icons.insert(path, QIcon(path));
    return *found;
}

// The user asked for the change that failed: told every time, with its cause where
// the library file failed, else in the words given.
void tellLibraryFailure(const std::exception& error, const QString& otherwise)
{
    const QString cause = LibraryNotice::cause(error, DbUtil::path());
    AppUtil2::error(cause.isEmpty() ? otherwise : cause, nullptr);
}

// True when the download list holds a finished download of the game: its files
// are what the program itself fetched.
bool downloadedByTheProgram(uint64_t gameId)
{
    using db::storage::Cmp;
    const auto finished = db::storage::Query<db::DownloadTask>()
                              .where(&db::DownloadTask::item_type, Cmp::Equal, GAME)
                              .where(&db::DownloadTask::tid, Cmp::Equal, gameId)
                              .where(&db::DownloadTask::status, Cmp::Equal, FINISHED)
                              .limit(1);
    return !DbUtil::storage()->select(&db::DownloadTask::id, finished).empty();
}

} // namespace

MyGameItem::MyGameItem(QWidget* parent) : AbstractItem(parent), ui(new Ui::MyGameItem)
{
    ui->setupUi(this);
    setProgressButton(ui->btnDownload);
    ui->lbl->layout()->setAlignment(Qt::AlignBottom | Qt::AlignRight);
    ui->lbl->setPixmapSize(QSize(70, 70));
    ui->btnRemove->setIcon(sharedIcon(QStringLiteral(":/icon/ic_remove_white.svg")));
    ui->btnOpen->setIcon(sharedIcon(QStringLiteral(":/icon/ic_open_white.svg")));
    ui->btnRename->setIcon(sharedIcon(QStringLiteral(":/icon/ic_rename.svg")));
}

MyGameItem::~MyGameItem()
{
    delete ui;
}

void MyGameItem::setDbGame(const db::Game& game)
{
    AbstractItem::setDbGame(game);
    ui->btnRename->setVisible(game.type != 1);
}

QLabel* MyGameItem::nameLabel() const
{
    return ui->lblName;
}

QtFcLabel* MyGameItem::iconLabel() const
{
    return ui->lbl;
}

QString MyGameItem::fullName() const
{
    return dbGame() ? QString::fromStdString(dbGame()->name) : ui->lblName->text();
}

void MyGameItem::changeEvent(QEvent* event)
{
    AbstractItem::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The button keeps the state it shows; only the form's own texts change.
        const QString buttonText = ui->btnDownload->text();
        const QString nameText = ui->lblName->text();
        ui->retranslateUi(this);
        ui->lblName->setText(nameText);
        if (dbGame())
            ui->btnDownload->setText(buttonText);
    }
}

void MyGameItem::on_btnOpen_clicked()
{
    if (!dbGame())
        return;
    const auto paths = GameUtil::getRomPaths(*dbGame());
    if (paths.empty()) {
        SPDLOG_ERROR("game paths is empty. game id {}", dbGame()->id);
        AppUtil2::warning(tr("获取游戏路径失败"), nullptr);
        return;
    }
    AppUtil2::openFolder(QString::fromStdWString(helmkit::parentPath(paths.front())));
}

void MyGameItem::on_btnRemove_clicked()
{
    // The page may rebuild its tiles while the question is up (a download finished),
    // so the question belongs to the window, never to the tile.
    const GridWatch watch(this);
    const QString name = fullName();
    if (!MessageBox2::confirm(window(), tr("确认删除【%1】？").arg(name)))
        return;
    // A removal deletes files: it is not carried out for a game whose row may have
    // changed while the user was asked.
    if (!watch.stillInTheGrid() || !dbGame()) {
        AppUtil2::warning(tr("游戏列表在确认期间已刷新，【%1】未删除，请重新操作").arg(name), nullptr);
        return;
    }
    SPDLOG_INFO("remove game {}", dbGame()->name);
    if (!removeGame())
        return;
    if (OvUtil::signalMgr)
        emit OvUtil::signalMgr->gameRemoved(dbGame()->id);
}

bool MyGameItem::removeGame()
{
    const db::Game& game = *dbGame();
    // The row goes first: when the library cannot be written, the files stay too.
    // Every row that names a folder counts, also one whose file list cannot be read.
    std::vector<db::Game> rows;
    bool downloaded = false;
    try {
        rows = DbUtil::getGameFolders();
        downloaded = game.type == 1 && downloadedByTheProgram(game.id);
        DbUtil::storage()->remove<db::Game>(game.id);
    } catch (const std::exception& e) {
        SPDLOG_ERROR("remove game {} failed: {}", game.id, e.what());
        tellLibraryFailure(e, tr("删除游戏记录失败"));
        return false;
    }
    tellRemoval(game, rows, downloaded);
    return true;
}

void MyGameItem::tellRemoval(const db::Game& game, const std::vector<db::Game>& rows, bool downloaded)
{
    const std::wstring folder = helmkit::utf8ToWide(game.save_menu);
    if (game.save_menu.empty() || !helmkit::exists(folder)) {
        AppUtil2::success(tr("删除成功"), nullptr);
        return;
    }
    std::wstring romPath;
    {
        std::lock_guard lock(OvUtil::config->mutex);
        romPath = OvUtil::config->RomPath;
    }
    const GameUtil::FolderVerdict verdict = GameUtil::folderRemoval(game, rows, romPath, downloaded);
    const std::string judged = helmkit::wideToUtf8(verdict.folder.empty() ? folder : verdict.folder);
    const QString shown = QString::fromStdString(judged);
    switch (verdict.removal) {
    case GameUtil::FolderRemoval::Delete:
        if (helmkit::removePath(verdict.folder))
            AppUtil2::success(tr("删除成功"), nullptr);
        else
            AppUtil2::error(tr("游戏已从游戏库删除，它的文件未能全部删除：%1").arg(shown), nullptr);
        break;
    case GameUtil::FolderRemoval::KeepOutside:
        SPDLOG_WARN("game folder {} lies outside the download folder, kept", judged);
        AppUtil2::warning(tr("游戏已从游戏库删除，它的文件不在当前下载目录中，已保留：%1").arg(shown), nullptr);
        break;
    case GameUtil::FolderRemoval::KeepShared:
        SPDLOG_WARN("game folder {} holds other games, kept", judged);
        AppUtil2::warning(tr("游戏已从游戏库删除，它的文件夹中还有其他游戏，文件已保留：%1").arg(shown), nullptr);
        break;
    case GameUtil::FolderRemoval::KeepNotOwn:
        SPDLOG_WARN("game folder {} is not named as the game's own, kept", judged);
        AppUtil2::warning(tr("游戏已从游戏库删除，它的文件夹不是这个游戏自己的文件夹，文件已保留：%1").arg(shown),
                          nullptr);
        break;
    }
}

void MyGameItem::on_btnRename_clicked()
{
    if (!dbGame())
        return;
    // The page may rebuild its tiles while the question is up (a download finished),
    // deleting this one: the answer goes to the game by its id, and nothing of the
    // tile is used after the question.
    const uint64_t id = dbGame()->id;
    const QString current = fullName();
    const QString name = InputDialog::getText(window(), tr("提示"), tr("请输入新游戏名称"), QLineEdit::Normal, current);
    if (name.isEmpty() || name == current)
        return;
    renameGame(id, current, name);
}

void MyGameItem::renameGame(uint64_t id, const QString& current, const QString& name)
{
    SPDLOG_INFO("rename game. id {}, {} -> {}", id, current.toStdString(), name.toStdString());
    try {
        auto row = DbUtil::storage()->get_pointer<db::Game>(id);
        if (!row) {
            SPDLOG_DEBUG("not found local game id {}", id);
            AppUtil2::error(tr("数据库中不存在该游戏"), nullptr);
            return;
        }
        row->name = name.toStdString();
        DbUtil::storage()->replace(*row);
    } catch (const std::exception& e) {
        SPDLOG_ERROR("rename game {} failed: {}", id, e.what());
        tellLibraryFailure(e, tr("修改失败"));
        return;
    }
    if (OvUtil::signalMgr)
        emit OvUtil::signalMgr->gameRenamed(id, name);
    AppUtil2::success(tr("修改成功"), nullptr);
}
