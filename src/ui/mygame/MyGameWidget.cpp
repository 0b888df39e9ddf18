#include "ui/mygame/MyGameWidget.h"

#include "db/DbUtil.h"
#include "ui/common/SignalMgr.h"
#include "ui/dialogs/FileChooser.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/dialogs/MessageBox2.h"
#include "ui/gameitem/GameListItem.h"
#include "ui/gameitem/MyGameItem.h"
#include "ui/gameitem/VisibleTiles.h"
#include "ui/loading/LoadingWidget2.h"
#include "ui/mygame/LibraryScan.h"
#include "ui/mygame/MissingFilesCheck.h"
#include "ui/mygame/RescanJob.h"
#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/DownloadMgr.h"
#include "utils/EmuType.h"
#include "utils/EmulatorUtil.h"
#include "utils/GameUtil.h"
#include "utils/Handler.h"
#include "utils/LibraryNotice.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"

#include "ui_MyGameWidget.h"

#include <helmkit/Minidmp.h>
#include <helmkit/strings.h>

#include <widgetkit/FlowLayout.h>

#include <QAction>
#include <QCollator>
#include <QElapsedTimer>
#include <QListWidgetItem>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

namespace {

GameListItem* gameItem(QListWidget* list, int row)
{
    return static_cast<GameListItem*>(list->item(row));
}

void processEventsOnce()
{
    QCoreApplication::processEvents();
}

constexpr int kProgressPaintMs = 15;

// The overlay's progress text for every game, and the events it needs to paint at
// most every kProgressPaintMs: a library of thousands of games passes most of them
// without a request, and painting each number would take longer than the work. The
// overlay may go while the events run.
LibraryScan::Progress overlayProgress(QPointer<LoadingWidget2> overlay)
{
    auto sincePaint = std::make_shared<QElapsedTimer>();
    return [overlay, sincePaint](int done, int total) {
        if (overlay)
            overlay->setText(MyGameWidget::tr("处理中 (%1/%2)").arg(done).arg(total));
        if (sincePaint->isValid() && sincePaint->elapsed() < kProgressPaintMs && done < total)
            return;
        processEventsOnce();
        sincePaint->start();
    };
}

// Runs work on the pool and hands what it returns to done on the GUI thread, unless
// the page went first. The result travels by pointer: however large, it is not copied.
template <class Work, class Done>
void onPool(MyGameWidget* page, Work work, Done done)
{
    QThreadPool* pool = OvUtil::threadPool ? OvUtil::threadPool : QThreadPool::globalInstance();
    pool->start(helmkit::withCrashStack([page = QPointer<MyGameWidget>(page), work, done] {
        auto result = std::make_shared<decltype(work())>(work());
        Handler::runInMain([page, result, done] {
            if (page)
                done(*result);
        });
    }));
}

// The installed games; none when the library cannot be read, which the user is told.
// Any thread.
std::optional<std::vector<db::Game>> readInstalledGames()
{
    try {
        std::vector<db::Game> games;
        DbUtil::getInstalledGames(games);
        return games;
    } catch (const std::exception& e) {
        if (!LibraryNotice::report(e)) {
            SPDLOG_ERROR("read the installed games failed: {}", e.what());
            Handler::runInMain([] { AppUtil2::error(MyGameWidget::tr("读取游戏库失败"), nullptr); });
        }
        return std::nullopt;
    }
}

} // namespace

MyGameWidget::MyGameWidget(QWidget* parent) : QWidget(parent), ui(new Ui::MyGameWidget)
{
    ui->setupUi(this);
    // Every row is a tile of one size: the grid lays out thousands of rows without
    // asking each for its size.
    ui->lstMyGame->setUniformItemSizes(true);
    wrapFilterRow();
    tiles = new VisibleTiles(ui->lstMyGame,
                             [this](QListWidgetItem* item) { return buildTile(static_cast<GameListItem*>(item)); });
    orderDescending[ui->btnOrderByTime] = true;
    orderDescending[ui->btnOrderByName] = true;
    init();
    filesCheck = new MissingFilesCheck(OvUtil::threadPool ? OvUtil::threadPool : QThreadPool::globalInstance(), this);
    connect(filesCheck, &MissingFilesCheck::checked, this, &MyGameWidget::showMissingFiles);
    if (OvUtil::downloadMgr) {
        connect(OvUtil::downloadMgr, &DownloadMgr::dbGameFinished, this, [this](uint64_t) {
            if (ui->btnAll->isChecked() || ui->btnInet->isChecked())
                reloadList();
        });
    }
    connect(ui->edtSearch, &QLineEdit::textChanged, this, &MyGameWidget::filter);
    connect(importButton, &QPushButton::clicked, this, &MyGameWidget::onBtnImportClicked);
    if (OvUtil::signalMgr) {
        connect(OvUtil::signalMgr, &SignalMgr::gameRemoved, this, &MyGameWidget::onGameRemoved);
        connect(OvUtil::signalMgr, &SignalMgr::gameRenamed, this, &MyGameWidget::onGameRenamed);
        // A list already shown takes the new games in; one not shown yet reads them
        // when it first shows.
        connect(OvUtil::signalMgr, &SignalMgr::libraryChanged, this, [this] {
            if (!firstShow)
                reloadList();
        });
    }
}

MyGameWidget::~MyGameWidget()
{
    // A rebuild still running stops with its object, a child; the overlays go before
    // the window does. What the pool hands back later finds no page.
    rescanOverlay.reset();
    rebuildOverlay.reset();
    delete ui;
}

void MyGameWidget::init()
{
    // Below the grid, in the page's own room: over the grid it would cover the tiles of
    // the last row. Shown with the imported games only (filter()). Its edge and its
    // focus ring come from the theme.
    importButton = new QPushButton(tr("导入游戏"), this);
    importButton->setObjectName(QStringLiteral("importButton"));
    importButton->setVisible(false);
    ui->verticalLayout->addWidget(importButton, 0, Qt::AlignHCenter);

    ui->cbEmulator->clear();
    {
        const QSignalBlocker blocker(ui->cbEmulator);
        for (const auto& entry : emuTypes) {
            const QString name = entry.type == ALLEMULATOR ? tr("全部") : QString::fromLatin1(entry.name.data(),
                                                                                             entry.name.size());
            ui->cbEmulator->addItem(name, static_cast<int>(entry.type));
        }
    }

    ui->bgOrder->setId(ui->btnOrderByTime, 0);
    ui->bgOrder->setId(ui->btnOrderByName, 1);
    lastOrderButton = nullptr;
    updateOrderIcons(ui->btnOrderByTime);
    ui->edtSearch->addAction(QIcon(QStringLiteral(":/icon/ic_search_dark.svg")), QLineEdit::LeadingPosition);
}

void MyGameWidget::wrapFilterRow()
{
    // The filters take as many lines as the page's width needs, each group whole, so
    // the row never makes the page wider than the window has room for; where one line
    // holds them, the emulator list, the search field and the scan stand at its right.
    FlowLayout::replaceRow(ui->hlBar,
                           {{ui->btnAll, ui->btnInet, ui->btnLocal},
                            {ui->btnOrderByTime, ui->btnOrderByName},
                            {ui->label, ui->cbEmulator},
                            {ui->edtSearch, ui->btnScan}},
                           2);
    ui->hlBar = nullptr;
}

void MyGameWidget::updateOrderIcons(QAbstractButton* btn)
{
    if (btn == lastOrderButton)
        orderDescending[btn] = !orderDescending[btn];
    btn->setIcon(QIcon(orderDescending[btn] ? QStringLiteral(":/icon/ic_descending_order_checked.svg")
                                            : QStringLiteral(":/icon/ic_ascending_order_checked.svg")));
    QAbstractButton* other = ui->bgOrder->button((ui->bgOrder->id(btn) + 1) % 2);
    other->setIcon(QIcon(orderDescending[other] ? QStringLiteral(":/icon/ic_descending_order.svg")
                                                : QStringLiteral(":/icon/ic_ascending_order.svg")));
    lastOrderButton = btn;
}

QWidget* MyGameWidget::overlayParent()
{
    return parentWidget() ? parentWidget()->window() : window();
}

void MyGameWidget::on_bgOrder_buttonClicked(QAbstractButton* btn)
{
    updateOrderIcons(btn);
    reloadList(LoadingWidget2::show(overlayParent()));
}

void MyGameWidget::on_bgGameType_buttonClicked(QAbstractButton* btn)
{
    if (btn == lastTypeButton)
        return;
    lastTypeButton = btn;
    filter();
}

void MyGameWidget::on_cbEmulator_currentIndexChanged(int)
{
    filter();
}

void MyGameWidget::sortGames(std::vector<db::Game>& games, bool byName, bool descending, int lang)
{
    if (!byName) {
        std::sort(games.begin(), games.end(), [descending](const db::Game& a, const db::Game& b) {
            return descending ? a.update_time > b.update_time : a.update_time < b.update_time;
        });
        return;
    }
    QCollator collator;
    if (lang == 1)
        collator = QCollator(QLocale(QLocale::Chinese));
    else if (lang == 2)
        collator = QCollator(QLocale(QLocale::English));
    collator.setCaseSensitivity(Qt::CaseSensitive);
    collator.setIgnorePunctuation(true);
    collator.setNumericMode(true);
    std::sort(games.begin(), games.end(), [&](const db::Game& a, const db::Game& b) {
        const QString an = QString::fromStdString(a.name);
        const QString bn = QString::fromStdString(b.name);
        return descending ? collator.compare(bn, an) < 0 : collator.compare(an, bn) < 0;
    });
}

void MyGameWidget::reloadList(std::unique_ptr<LoadingWidget2> overlay)
{
    if (overlay)
        rebuildOverlay = std::move(overlay);
    if (opening) {
        rebuildAfterOpening = true;
        return;
    }
    const uint64_t load = ++rebuildsStarted;
    onPool(
        this,
        [order = rowOrder(), size = rowSize()]() -> std::optional<Rows> {
            auto games = readInstalledGames();
            if (!games)
                return std::nullopt;
            return makeRows(std::move(*games), order, size);
        },
        [this, load](std::optional<Rows>& rows) { showRows(load, rows); });
}

MyGameWidget::Rows MyGameWidget::makeRows(std::vector<db::Game> games, RowOrder order, QSize tileSize)
{
    sortGames(games, order.byName, order.descending, order.lang);
    Rows rows;
    rows.games = games;
    rows.items.reserve(games.size());
    for (db::Game& game : games) {
        const auto platform = emuTypeName(game.emu_type);
        const QStringList tags{QString::fromLatin1(platform.data(), platform.size()),
                               game.type == 1 ? tr("网络") : tr("本地")};
        auto row = std::make_unique<GameListItem>(std::move(game), tags);
        row->setSizeHint(tileSize);
        rows.items.push_back(std::move(row));
    }
    return rows;
}

MyGameWidget::RowOrder MyGameWidget::rowOrder() const
{
    QAbstractButton* order = ui->bgOrder->checkedButton();
    return {order == ui->btnOrderByName, orderDescending.value(order, true), OvUtil::config ? OvUtil::config->Lang : 0};
}

QSize MyGameWidget::rowSize()
{
    if (!tileSize.isValid())
        tileSize = MyGameItem().size();
    return tileSize;
}

void MyGameWidget::showRows(uint64_t load, std::optional<Rows>& rows)
{
    if (load != rebuildsStarted)
        return;
    if (rows) {
        ui->lstMyGame->clear();
        for (std::unique_ptr<GameListItem>& row : rows->items)
            ui->lstMyGame->addItem(row.release());
    }
    // Told while the rows were on their way, or while the grid was emptied (a tile's
    // question may be answered then).
    for (const uint64_t id : removedMeanwhile)
        removeRows(id);
    for (const auto& [id, name] : renamedMeanwhile)
        renameRows(id, name);
    removedMeanwhile.clear();
    renamedMeanwhile.clear();
    rebuildShown = load;
    if (rows && !rows->items.empty())
        filter();
    if (rows)
        filesCheck->check([games = std::move(rows->games)] { return games; });
    rebuildOverlay.reset();
    ui->btnScan->setEnabled(!rescan);
}

void MyGameWidget::checkFiles()
{
    // The grid lists the library's installed games: they are read on the pool.
    filesCheck->check([] { return readInstalledGames().value_or(std::vector<db::Game>()); });
}

void MyGameWidget::showMissingFiles(const std::map<uint64_t, std::vector<std::wstring>>& missing)
{
    for (int row = 0; row < ui->lstMyGame->count(); ++row) {
        GameListItem* item = gameItem(ui->lstMyGame, row);
        const auto found = missing.find(item->game.id);
        std::vector<std::wstring> files = found == missing.end() ? std::vector<std::wstring>() : found->second;
        if (files == item->missingFiles)
            continue;
        item->missingFiles = std::move(files);
        if (auto* tile = qobject_cast<MyGameItem*>(ui->lstMyGame->itemWidget(item)))
            tile->setMissingFiles(item->missingFiles);
    }
}

AbstractItem* MyGameWidget::buildTile(GameListItem* item)
{
    auto* tile = new MyGameItem;
    tile->setTags(item->tags);
    tile->setDbGame(item->game);
    tile->setMissingFiles(item->missingFiles);
    return tile;
}

void MyGameWidget::onGameRenamed(uint64_t gameId, const QString& name)
{
    if (rebuilding())
        renamedMeanwhile[gameId] = name.toStdString();
    renameRows(gameId, name.toStdString());
}

void MyGameWidget::renameRows(uint64_t gameId, const std::string& name)
{
    for (int row = 0; row < ui->lstMyGame->count(); ++row) {
        GameListItem* item = gameItem(ui->lstMyGame, row);
        if (item->game.id == gameId)
            item->game.name = name;
    }
}

void MyGameWidget::filter()
{
    importButton->setVisible(ui->btnLocal->isChecked());
    const QString keyword = ui->edtSearch->text();
    const int platform = ui->cbEmulator->currentData().toInt();
    const int kind = ui->btnInet->isChecked() ? 1 : ui->btnLocal->isChecked() ? 2 : 0;
    for (int row = 0; row < ui->lstMyGame->count(); ++row) {
        GameListItem* item = gameItem(ui->lstMyGame, row);
        const db::Game& game = item->game;
        const bool hidden = (!keyword.isEmpty() && QString::fromStdString(game.name).indexOf(keyword) < 0)
            || (platform != 0 && platform != game.emu_type) || (kind != 0 && kind != game.type);
        if (item->isHidden() != hidden)
            item->setHidden(hidden);
    }
    tiles->update();
}

void MyGameWidget::onGameRemoved(uint64_t gameId)
{
    if (rebuilding())
        removedMeanwhile.insert(gameId);
    removeRows(gameId);
    tiles->update();
}

void MyGameWidget::removeRows(uint64_t gameId)
{
    for (int row = ui->lstMyGame->count() - 1; row >= 0; --row) {
        if (gameItem(ui->lstMyGame, row)->game.id == gameId)
            delete ui->lstMyGame->takeItem(row);
    }
}

void MyGameWidget::initIfNeed()
{
    if (!firstShow) {
        // The files may have come back, or gone, since the page was last shown.
        checkFiles();
        return;
    }
    firstShow = false;
    opening = true;
    ui->btnScan->setEnabled(false);
    rebuildOverlay = LoadingWidget2::show(overlayParent());
    const uint64_t load = ++rebuildsStarted;
    onPool(this, &readInstalledGames, [this, load](std::optional<std::vector<db::Game>>& read) {
        auto games = std::make_shared<std::optional<std::vector<db::Game>>>(std::move(read));
        if (*games) {
            const QPointer<MyGameWidget> self(this);
            LibraryScan::refreshNames(**games, overlayProgress(rebuildOverlay.get()));
            if (!self)
                return;
        }
        onPool(
            this,
            [games, order = rowOrder(), size = rowSize()]() -> std::optional<Rows> {
                if (!*games)
                    return std::nullopt;
                return makeRows(std::move(**games), order, size);
            },
            [this, load](std::optional<Rows>& rows) {
                opening = false;
                showRows(load, rows);
                if (std::exchange(rebuildAfterOpening, false))
                    reloadList();
            });
    });
}

void MyGameWidget::onBtnImportClicked()
{
    QStringList names;
    QList<int> platforms;
    for (const auto& entry : emuTypes) {
        if (entry.type == ALLEMULATOR || entry.type == PC)
            continue;
        names << QString::fromLatin1(entry.name.data(), entry.name.size());
        platforms << entry.type;
    }
    const int row = InputDialog::getRow(this, tr("提示"), tr("请选择模拟器类型"), names, QSize(285, 620));
    if (row < 0 || row >= platforms.size())
        return;
    const int platform = platforms[row];

    QStringList chosen;
    if (EmulatorUtil::needUnzip(platform))
        chosen = FileChooser::openFiles(this, tr("选择文件"));
    else
        chosen << FileChooser::openFile(this, tr("选择文件"));
    std::vector<std::wstring> files;
    for (const QString& path : chosen) {
        if (!path.isEmpty())
            files.push_back(path.toStdWString());
    }
    if (files.empty())
        return;
    if (GameUtil::importGame(files, platform, 0))
        AppUtil2::success(tr("导入成功"), nullptr);
    reloadList(LoadingWidget2::show(overlayParent()));
}

void MyGameWidget::on_btnScan_clicked()
{
    if (rescan)
        return;
    ui->btnScan->setEnabled(false);
    rescanOverlay = LoadingWidget2::show(overlayParent(), tr("扫描中..."));
    // The question belongs to the window: the page may be rebuilt while it is up.
    QPointer<QWidget> window(overlayParent());
    QThreadPool* pool = OvUtil::threadPool ? OvUtil::threadPool : QThreadPool::globalInstance();
    rescan = new RescanJob(pool, [window](int leaving) {
        if (!window)
            return false;
        QString folder;
        if (OvUtil::config) {
            std::lock_guard lock(OvUtil::config->mutex);
            folder = QString::fromStdWString(OvUtil::config->RomPath);
        }
        const QString text = tr("有 %1 个游戏的文件不在当前下载目录（%2）的游戏文件夹中。扫描后它们将从“我的游戏”中移除，"
                                "文件仍保留在磁盘上。\n是否继续扫描？")
                                 .arg(leaving)
                                 .arg(folder);
        return MessageBox2::confirm(window, text);
    }, this);
    connect(rescan, &RescanJob::progress, this, [this](int done, int total) {
        rescanOverlay->setText(tr("处理中 (%1/%2)").arg(done).arg(total));
    });
    connect(rescan, &RescanJob::finished, this, [this] {
        rescan->deleteLater();
        rescan = nullptr;
        // The overlay stays until the grid shows the rebuilt library, and so does
        // the button's wait.
        reloadList(std::move(rescanOverlay));
    });
}
