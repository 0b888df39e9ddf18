#pragma once

#include "utils/web/apifox/Ad.h"
#include "utils/web/apifox/Featured.h"

#include <widgetkit/BannerItem.h>

#include <QHash>
#include <QImage>
#include <QList>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class AbstractItem;
class FlowLayout;
class GameListItem;
class QListWidget;
class VisibleTiles;

namespace Ui {
class FeaturedWidget;
}

// The home page: the advertisement carousel, the weekly hits, five rank tabs over
// one list, the recommended games, the newest games and the buy-a-gamepad QR
// picture. Its data come from the start-up chain through initData; the page fills
// its widgets when httpSuccessful arrives on the GUI thread and never reloads them
// by itself. Tiles handle their own clicks; a slide click shows a game or opens a
// web page. Each list holds a row for every game of its answer and builds tiles
// only for the rows in view and near it (VisibleTiles), so a list of a thousand games
// shows its first tiles without building the others.
//
// The page gives way to a narrow window rather than scrolling sideways: the rank tabs
// wrap, the carousel's slides shrink to the page, and the right column moves below the
// left one where they no longer fit side by side: the QR picture below the weekly hits
// once two of their tiles do not fit beside it, the newest games (then side by side)
// below the rank lists once the rank tabs do not fit on one line beside them.
class FeaturedWidget : public QWidget {
    Q_OBJECT

public:
    explicit FeaturedWidget(QWidget* parent = nullptr);
    ~FeaturedWidget() override;

    // The home-page step of the start-up chain, on the chain's thread: both
    // requests, then httpSuccessful. The web client's result (1 = success), with
    // its error text in err and an error toast on failure.
    int initData(std::shared_ptr<std::string> err);
    // Loads the QR picture. GUI thread.
    void initQr();

signals:
    void httpSuccessful();

public slots:
    void onHotClicked();
    void onBannerItemClicked(int index, QVariant data);

private slots:
    void onHttpSuccessful();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initView();
    void initConnect();
    // The list's rows, one for each game in the answer's order, and the tiles in view.
    void fillList(QListWidget* list, const std::vector<apifox::Game>& games);
    // An empty tile of the list's kind.
    AbstractItem* newTile(const QListWidget* list) const;
    AbstractItem* buildTile(const QListWidget* list, const GameListItem& item) const;
    void onSlidePicture(int fill, size_t index, const apifox::AdEntry& ad, const QImage& rounded);
    // Arranges the page for the width its view gives it.
    void fitToWidth();

    Ui::FeaturedWidget* ui;
    // Replaced by initData on the chain's thread, taken on the GUI thread, both under
    // dataMutex (a retried chain may write while an earlier fill is read); an answer
    // is never changed once kept, so the GUI thread reads it without copying it.
    std::shared_ptr<const apifox::Featured> featured;
    std::shared_ptr<const apifox::AdList> ads;
    std::mutex dataMutex;
    // The slides of the current fill by answer position, handed to the carousel
    // once every picture has arrived.
    std::vector<std::optional<BannerItem>> bannerItems;
    // Counts the fills, so a picture of an earlier fill is dropped.
    int bannerFill = 0;
    // The tiles of each game list.
    QHash<const QListWidget*, VisibleTiles*> tiles;
    FlowLayout* rankTabs = nullptr;
};
