/*
 * Builds the featured page: a carousel of advertisement slides and four game lists, one of which
 * the rank tabs switch between rank lists. initData fetches the featured lists and the
 * advertisements, swaps them in under dataMutex as immutable shared snapshots, and emits
 * httpSuccessful. onHttpSuccessful and onHotClicked copy a snapshot out under the same mutex and
 * fill the lists and the carousel from it. Each list's tiles are built through buildTile by its
 * VisibleTiles, from the GameListItem rows fillList adds. Resizing the scroll area's viewport
 * refits the slide size and the row directions.
 */
#include "ui/featured/FeaturedWidget.h"

#include "ui/dialogs/LabelPicture.h"
#include "ui/gameitem/DecimalText.h"
#include "ui/gameitem/GameItem.h"
#include "ui/gameitem/GameListItem.h"
#include "ui/gameitem/NewItem.h"
#include "ui/gameitem/VisibleTiles.h"
#include "ui/gameitem/WeekItem.h"

#include "emulator/CatalogueRows.h"
#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"
#include "utils/web/OvHttp.h"

#include "ui_FeaturedWidget.h"

#include <pixmill/ImageLoader.h>
#include <widgetkit/FlowLayout.h>

#include <QEvent>
#include <QListWidgetItem>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <initializer_list>

namespace {

// The stars of a record: its rating as a decimal number, 0 when it has none.
int ratingOf(const apifox::Game& game)
{
    // An absent rating is read as an empty string. Whenever readDecimal yields nothing, the stars
    // are 0.
    return readDecimal<int>(game.rating.value_or(std::string())).value_or(0);
}

// The most slides the carousel takes. It shows every slide in turn, each one's picture
// held decoded, and their indicator bars side by side, 20 px apart: twenty fit across
// the narrowest page, and a service shows a handful. The pictures of the
// advertisements past them are never asked for.
constexpr size_t kMaxSlides = 20;

// Where a row of a list keeps its game's stars, for the tile of the newest games.
constexpr int kStarsRole = Qt::UserRole;

// A slide of the carousel where the page has room for it; narrower, it shrinks in
// proportion.
constexpr QSize kSlideSize(560, 200);

// An absent list maps to a function-local static empty vector, so the returned reference is always
// valid. Otherwise it refers into games, which must outlive its use.
const std::vector<apifox::Game>& listOf(const std::optional<std::vector<apifox::Game>>& games)
{
    static const std::vector<apifox::Game> none;
    return games ? *games : none;
}

} // namespace

FeaturedWidget::FeaturedWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::FeaturedWidget)
    , featured(std::make_shared<const apifox::Featured>())
    , ads(std::make_shared<const apifox::AdList>())
{
    ui->setupUi(this);
    initView();
    initConnect();
}

FeaturedWidget::~FeaturedWidget()
{
    delete ui;
}

void FeaturedWidget::initView()
{
    // The static_cast in the builder relies on these lists holding only GameListItem rows, which
    // fillList keeps true. The tiles map is how fillList reaches each list's VisibleTiles.
    const std::initializer_list<QListWidget*> lists{ui->lstWeek, ui->lstHot, ui->lstOV, ui->lstNew};
    for (QListWidget* list : lists) {
        tiles.insert(list, new VisibleTiles(list, [this, list](QListWidgetItem* item) {
            return buildTile(list, *static_cast<GameListItem*>(item));
        }));
    }
    ui->lblQr->setScaledContents(true);
    ui->wigBanner->setIndicatorPosition(0);
    ui->wigBanner->setDimOpacity(0.3f);
    ui->wigBanner->setMode(2);
    ui->wigBanner->setItemSize(kSlideSize);
    ui->wigBanner->setRadius(8);
    // Without a config the indicator stays white; it turns blue only for Theme 1.
    const bool light = OvUtil::config && OvUtil::config->Theme == 1;
    ui->wigBanner->setIndicatorColor(QColor(light ? "#6B75CA" : "#ffffff"));
    ui->lblBkQr->setScaledContents(true);
    ui->lblBkQr->setPixmap(QPixmap(":/icon/bg_qr.png"));
    ui->lblNewIco->setPixmap(QPixmap(":/icon/ic_listing.svg"));
    ui->lblRecommendIco->setPixmap(QPixmap(":/icon/ic_recommended.svg"));
    ui->lblWeekHotIco->setPixmap(QPixmap(":/icon/ic_hot.svg"));
    // The rank buttons move into a flow layout; fitToWidth uses its size hint to decide whether
    // the rank row fits beside the newest games.
    rankTabs = FlowLayout::replaceRow(ui->tabLayout, {{ui->btnTotalRank},
                                                      {ui->btnGrappleRank},
                                                      {ui->btnShootRank},
                                                      {ui->btnRaceCarRank},
                                                      {ui->btnMovementRank}});
    // The old layout is replaced, so its pointer is cleared and nothing reaches it through ui.
    ui->tabLayout = nullptr;
    // Viewport resizes are caught here so fitToWidth can follow the visible width.
    ui->scrollFeatured->viewport()->installEventFilter(this);
}

bool FeaturedWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->scrollFeatured->viewport() && event->type() == QEvent::Resize)
        fitToWidth();
    return QWidget::eventFilter(watched, event);
}

void FeaturedWidget::fitToWidth()
{
    const QMargins margins = ui->contentLayout->contentsMargins();
    const int room = ui->scrollFeatured->viewport()->width() - margins.left() - margins.right();
    // For example, room 420 gives a slide of 420 by 200*420/560 = 150. Any room of 560 or more
    // keeps 560 by 200.
    const int slideWidth = std::min(kSlideSize.width(), room);
    ui->wigBanner->setItemSize(QSize(slideWidth, kSlideSize.height() * slideWidth / kSlideSize.width()));
    ui->wigBanner->update();

    // The weekly hits keep the QR picture beside them while two of their tiles fit, the
    // rank lists the newest games while their tabs fit on one line.
    const int rightColumn = ui->lstNew->minimumWidth();
    // Returns whether the row lays left to right. For example, room 900 with a left column of 600,
    // spacing 10 and a right column of 250 needs 860, so it stays beside.
    const auto arrange = [room, rightColumn](QBoxLayout* row, int leftColumn) {
        const bool beside = room >= leftColumn + row->spacing() + rightColumn;
        const auto direction = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (row->direction() != direction)
            row->setDirection(direction);
        return beside;
    };
    arrange(ui->weekRow, 2 * ui->lstWeek->gridSize().width());
    const bool beside = arrange(ui->listRow, rankTabs->sizeHint().width());
    // Below the left column the newest games stand side by side, all of them shown.
    QListWidget* newest = ui->lstNew;
    if (beside) {
        // setFixedHeight below pins both the minimum and maximum height, so both are released
        // again when the row goes back beside.
        newest->setMaximumWidth(rightColumn);
        newest->setMinimumHeight(0);
        newest->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        newest->setMaximumWidth(QWIDGETSIZE_MAX);
        // At least one tile per line, which also avoids a zero divisor. For example, room 700 with
        // 160-wide cells fits 4 per line, and 10 games take 3 lines.
        const int perLine = std::max(1, room / newest->gridSize().width());
        const int lines = (newest->count() + perLine - 1) / perLine;
        newest->setFixedHeight(lines * newest->gridSize().height() + 2 * newest->frameWidth());
    }
}

void FeaturedWidget::initConnect()
{
    for (QAbstractButton* button : ui->buttonGroup->buttons())
        connect(button, &QAbstractButton::clicked, this, &FeaturedWidget::onHotClicked);
    connect(this, &FeaturedWidget::httpSuccessful, this, &FeaturedWidget::onHttpSuccessful);
    connect(ui->wigBanner, &QtCarousel::clicked, this, &FeaturedWidget::onBannerItemClicked);
}

// Returns the HTTP result, where 1 is success; the advertisements are fetched only after the
// featured fetch returns 1. Any other result is shown with err's text (empty when err is null) and
// returned, and the old snapshots stay in place.
int FeaturedWidget::initData(std::shared_ptr<std::string> err)
{
    SPDLOG_INFO("init featured");
    apifox::Featured home;
    apifox::AdList slides;
    int result = OVHttp::getFeatured(home, err);
    if (result == 1)
        result = OVHttp::getAdList(slides, err);
    if (result != 1) {
        AppUtil2::error(QString::fromStdString(err ? *err : std::string()));
        return result;
    }
    {
        std::lock_guard lock(dataMutex);
        featured = std::make_shared<const apifox::Featured>(std::move(home));
        ads = std::make_shared<const apifox::AdList>(std::move(slides));
    }
    emit httpSuccessful();
    return 1;
}

void FeaturedWidget::onHttpSuccessful()
{
    // The snapshot pointer and a copy of the entries are taken under the lock and the lock is
    // released, so a later initData cannot change the data while it is being shown.
    std::unique_lock lock(dataMutex);
    const std::shared_ptr<const apifox::Featured> home = featured;
    std::vector<apifox::AdEntry> slides = ads->data;
    lock.unlock();
    if (slides.size() > kMaxSlides) {
        SPDLOG_WARN("{} advertisements, the carousel shows the first {}", slides.size(), kMaxSlides);
        slides.resize(kMaxSlides);
    }

    ui->wigBanner->clear();
    // Each slide gets an empty slot. Bumping bannerFill makes onSlidePicture drop pictures still
    // arriving from an earlier fill.
    bannerItems.assign(slides.size(), std::nullopt);
    const int fill = ++bannerFill;
    // The callback checks this QPointer, so a picture arriving after the widget is destroyed is
    // ignored.
    QPointer<FeaturedWidget> self = this;
    const pixmill::PictureShape slideShape{ui->wigBanner->itemSize(), ui->wigBanner->devicePixelRatioF(), 8,
                                           pixmill::Fit::Stretch};
    for (size_t i = 0; i < slides.size(); ++i) {
        // The entry is copied into the callback because slides is local and goes out of scope
        // before the picture arrives.
        const apifox::AdEntry ad = slides[i];
        ImageLoader::load(ad.img_url)->into(slideShape, [self, fill, i, ad](const QImage& picture) {
            if (self)
                self->onSlidePicture(fill, i, ad, picture);
        });
    }
    fillList(ui->lstWeek, listOf(home->game_list_hot));
    fillList(ui->lstHot, listOf(home->game_list_totalhot));
    fillList(ui->lstOV, listOf(home->game_list_recommend));
    fillList(ui->lstNew, listOf(home->game_list_new));
    fitToWidth();
}

// A slide's picture arrived. The carousel gets the slides in the service's order,
// all at once, when the last picture of the fill is there.
void FeaturedWidget::onSlidePicture(int fill, size_t index, const apifox::AdEntry& ad, const QImage& rounded)
{
    // Drops a picture from a superseded fill or one whose index has no slot.
    if (fill != bannerFill || index >= bannerItems.size())
        return;
    const QPixmap picture = QPixmap::fromImage(rounded);
    // The entry travels as JSON text in the slide's data for onBannerItemClicked to parse back.
    // The replace handler substitutes invalid UTF-8 instead of throwing.
    const nlohmann::json data = ad;
    const std::string text = data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    bannerItems[index] = BannerItem{picture, QString(), QVariant(QString::fromStdString(text)), QRect()};
    // The carousel is set only once every slot holds a picture, so the slides keep the service's
    // order whatever order their pictures arrive in.
    if (!std::all_of(bannerItems.begin(), bannerItems.end(), [](const auto& item) { return item.has_value(); }))
        return;
    QList<BannerItem> slides;
    for (const auto& item : bannerItems)
        slides.append(*item);
    ui->wigBanner->setItems(slides);
}

void FeaturedWidget::fillList(QListWidget* list, const std::vector<apifox::Game>& games)
{
    list->clear();
    // A throwaway tile of this list's kind gives the size hint for every row, and the unique_ptr
    // deletes it.
    const QSize tileSize = std::unique_ptr<AbstractItem>(newTile(list))->size();
    for (const apifox::Game& game : games) {
        db::Game row;
        // Games whose ids toDbGame cannot read get no row and are only logged.
        if (!toDbGame(game, row)) {
            SPDLOG_WARN("skipped a game with unreadable ids. gameid {}, emulatorid {}", game.gameid,
                        game.emulatorid);
            continue;
        }
        auto* item = new GameListItem(std::move(row), {QString::fromStdString(game.emulatorshortname)});
        item->setData(kStarsRole, ratingOf(game));
        item->setSizeHint(tileSize);
        list->addItem(item);
    }
    // The list's VisibleTiles is told its items were replaced.
    tiles.value(list)->update();
}

AbstractItem* FeaturedWidget::newTile(const QListWidget* list) const
{
    if (list == ui->lstWeek)
        return new WeekItem;
    if (list == ui->lstNew)
        return new NewItem;
    return new GameItem;
}

AbstractItem* FeaturedWidget::buildTile(const QListWidget* list, const GameListItem& item) const
{
    AbstractItem* tile = newTile(list);
    // Only the newest-games tile shows stars, which it reads back from the role fillList set.
    if (auto* newest = qobject_cast<NewItem*>(tile))
        newest->setRating(item.data(kStarsRole).toInt());
    tile->setTags(item.tags);
    tile->setDbGame(item.game);
    return tile;
}

void FeaturedWidget::onHotClicked()
{
    using RankList = std::optional<std::vector<apifox::Game>> apifox::Featured::*;
    // Each tab is paired with a pointer to the Featured member holding its list; the first checked
    // tab fills lstHot, and nothing happens when none is checked.
    const std::pair<QAbstractButton*, RankList> ranks[] = {
        {ui->btnTotalRank, &apifox::Featured::game_list_totalhot},
        {ui->btnGrappleRank, &apifox::Featured::game_list_fight},
        {ui->btnShootRank, &apifox::Featured::game_list_shoot},
        {ui->btnRaceCarRank, &apifox::Featured::game_list_racing},
        {ui->btnMovementRank, &apifox::Featured::game_list_action},
    };
    for (const auto& [button, rank] : ranks) {
        if (!button->isChecked())
            continue;
        std::unique_lock lock(dataMutex);
        const std::shared_ptr<const apifox::Featured> home = featured;
        lock.unlock();
        fillList(ui->lstHot, listOf((*home).*rank));
        return;
    }
}

void FeaturedWidget::onBannerItemClicked(int, QVariant data)
{
    const std::string text = data.toString().toStdString();
    // A slide without data is ignored; unparseable data is logged and ignored.
    if (text.empty())
        return;
    apifox::AdEntry ad;
    try {
        nlohmann::json::parse(text).get_to(ad);
    } catch (const std::exception& e) {
        SPDLOG_WARN("unreadable slide. {} {}", e.what(), text);
        return;
    }
    // Type 1 opens the game's details when the id is positive, and type 2 opens turn_url only if
    // it parses strictly as a URL. Any other type does nothing.
    if (ad.turn_type == 1) {
        if (!ad.game_id || *ad.game_id <= 0) {
            SPDLOG_WARN("gameId field missed. {}", text);
            return;
        }
        // The details are owned by the parent's top-level window when there is a parent, otherwise
        // by this widget's own window.
        QWidget* owner = parentWidget() ? parentWidget()->window() : window();
        OvUtil::showGameInfo(static_cast<uint64_t>(*ad.game_id), owner);
    } else if (ad.turn_type == 2) {
        const QUrl url(QString::fromStdString(ad.turn_url.value_or(std::string())), QUrl::StrictMode);
        if (!AppUtil2::openWebPage(url))
            SPDLOG_WARN("turnUrl field missed or not a web address. {}", text);
    }
}

void FeaturedWidget::initQr()
{
    loadLabelPicture(ui->lblQr, clientApiBaseUrl + "/images/ovsbnew.jpg", pixmill::Fit::Stretch, 16);
}

void FeaturedWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The base handling runs first; then a language change retranslates the designer texts.
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
