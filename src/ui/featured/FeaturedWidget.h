#pragma once

#include "utils/web/apifox/Ad.h"
#include "utils/web/apifox/Featured.h"

#include <widgetkit/BannerItem.h>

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

class QListWidget;

namespace Ui {
class FeaturedWidget;
}

// The home page: the advertisement carousel, the weekly hits, five rank tabs over
// one list, the recommended games, the newest games and the buy-a-gamepad QR
// picture. Its data come from the start-up chain through initData; the page fills
// its widgets when httpSuccessful arrives on the GUI thread and never reloads them
// by itself. Tiles handle their own clicks; a slide click shows a game or opens a
// web page.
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

private:
    using GameLists = std::vector<std::pair<QListWidget*, std::vector<apifox::Game>>>;

    void initView();
    void initConnect();
    void fillList(const GameLists& lists);
    void onSlidePicture(int fill, size_t index, const apifox::AdEntry& ad, const QImage& rounded);

    Ui::FeaturedWidget* ui;
    // Written by initData on the chain's thread, read on the GUI thread, both under
    // dataMutex (a retried chain may write while an earlier fill is read).
    std::unique_ptr<apifox::Featured> featured;
    std::unique_ptr<apifox::AdList> ads;
    std::mutex dataMutex;
    // The slides of the current fill by answer position, handed to the carousel
    // once every picture has arrived.
    std::vector<std::optional<BannerItem>> bannerItems;
    // Counts the fills, so a picture of an earlier fill is dropped.
    int bannerFill = 0;
};
