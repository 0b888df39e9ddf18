#include "ui/gameitem/MyGameItem.h"

#include "db/DbUtil.h"
#include "ui/common/SignalMgr.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/dialogs/MessageBox2.h"
#include "utils/AppUtil2.h"
#include "utils/BlankText.h"
#include "utils/Config.h"
#include "utils/FileRemoval.h"
#include "utils/GameUtil.h"
#include "utils/LibraryNotice.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"

#include "ui_MyGameItem.h"

#include <widgetkit/PlainToolTip.h>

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
    AppUtil2::error(FailureText(cause, otherwise), nullptr);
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

void MyGameItem::setMissingFiles(const std::vector<std::wstring>& paths)
{
    QStringList files;
    for (const std::wstring& path : paths)
        files << QString::fromStdWString(path);
    missingFiles = files;
    ui->lbl->setNotice(files.isEmpty() ? QString() : tr("找不到游戏文件"));
    ui->lbl->setToolTip(files.isEmpty() ? QString() : plainToolTip(tr("找不到这些文件：\n%1").arg(files.join('\n'))));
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
    // Files that cannot be found now are not deleted: the question says so, and where
    // they stay.
    const QString question = missingFiles.isEmpty()
        ? tr("确认删除【%1】？").arg(name)
        : tr("找不到【%1】的文件（它们所在的磁盘或网络位置可能未连接）。删除只会把它从游戏库中移除，找不到的文件不会被删除，"
             "仍留在：%2\n确认删除？")
              .arg(name, QString::fromStdWString(helmkit::parentPath(missingFiles.front().toStdWString())));
    if (!MessageBox2::confirm(window(), question))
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
    // The row as the library holds it: it records whether the program made the folder.
    db::Game game = *dbGame();
    FileRemoval::Job job;
    try {
        DbUtil::getById<db::Game>(game.id, game);
    } catch (const std::exception& e) {
        SPDLOG_WARN("game {} is removed as its tile knows it: {}", game.id, e.what());
    }
    job.game = game;
    if (OvUtil::config) {
        std::lock_guard lock(OvUtil::config->mutex);
        job.romPath = OvUtil::config->RomPath;
    }
    // The row goes first: when the library cannot be written, the files stay too. The
    // files go on the removal thread; a removal cut off is finished at the next start.
    const auto removeRow = [&game] {
        try {
            DbUtil::storage()->remove<db::Game>(game.id);
            return true;
        } catch (const std::exception& e) {
            SPDLOG_ERROR("remove game {} failed: {}", game.id, e.what());
            tellLibraryFailure(e, tr("删除游戏记录失败"));
            return false;
        }
    };
    return FileRemoval::run(std::move(job), removeRow, QCoreApplication::instance(), &MyGameItem::tellRemoval);
}

void MyGameItem::tellRemoval(const FileRemoval::Outcome& outcome)
{
    if (!outcome.finished)
        return;
    const FolderVerdict& verdict = outcome.verdict;
    const std::string judged = helmkit::wideToUtf8(verdict.folder);
    const QString shown = QString::fromStdString(judged);
    const auto kept = [&judged, &shown](const char* why, const QString& text) {
        SPDLOG_WARN("game folder {} {}", judged, why);
        AppUtil2::warning(text.arg(shown), nullptr);
    };
    if (!outcome.complete) {
        SPDLOG_WARN("game folder {}: not everything that was to go could be deleted", judged);
        AppUtil2::error(tr("游戏已从游戏库删除，它的文件未能全部删除：%1").arg(shown), nullptr);
        return;
    }
    switch (verdict.removal) {
    case FolderRemoval::Delete:
    case FolderRemoval::Gone:
        AppUtil2::success(tr("删除成功"), nullptr);
        break;
    case FolderRemoval::DeletePlaced:
        kept("held files the program did not place there; only its own files were deleted",
             tr("游戏已从游戏库删除，只删除了本程序放入的文件，文件夹和其他文件已保留：%1"));
        break;
    case FolderRemoval::Unreachable:
        kept("cannot be reached, nothing deleted", tr("游戏已从游戏库删除，它的文件夹无法访问，文件未删除：%1"));
        break;
    case FolderRemoval::KeepShared:
        kept("holds other games, kept", tr("游戏已从游戏库删除，它的文件夹中还有其他游戏，文件已保留：%1"));
        break;
    case FolderRemoval::KeepNotOwn:
        kept("is not named as the game's own, kept",
             tr("游戏已从游戏库删除，它的文件夹不是这个游戏自己的文件夹，文件已保留：%1"));
        break;
    case FolderRemoval::KeepNotMade:
        kept("was not made by the program, kept", tr("游戏已从游戏库删除，它的文件夹不是本程序创建的，文件已保留：%1"));
        break;
    case FolderRemoval::KeepUnrecorded:
        kept("was recorded by an earlier version, which did not record who made it, kept",
             tr("游戏已从游戏库删除；早期版本没有记录它的文件夹是否由本程序创建，文件已保留：%1"));
        break;
    case FolderRemoval::KeepReplaced:
        kept("is no longer the folder the program made, kept",
             tr("游戏已从游戏库删除，它的文件夹已被换成了别的文件夹或链接，文件已保留：%1"));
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
    if (name.isNull())
        return;
    renameGame(id, current, name);
}

void MyGameItem::renameGame(uint64_t id, const QString& current, const QString& typed)
{
    if (isBlank(typed)) {
        AppUtil2::warning(tr("游戏名称不能为空白，请输入一个名称"), nullptr);
        return;
    }
    const QString name = typed.trimmed();
    if (name == current)
        return;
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
