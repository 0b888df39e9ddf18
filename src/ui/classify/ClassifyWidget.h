#pragma once

#include "utils/web/NewestRequest.h"
#include "utils/web/apifox/Game.h"

#include <QSize>
#include <QWidget>

#include <memory>
#include <mutex>
#include <string>

class AbstractItem;
class GameListItem;
class QStringListModel;
class QTimer;
class VisibleTiles;

namespace Ui {
class ClassifyWidget;
}

// The classified search page: the catalogue narrowed by category, language, order,
// platform and keyword, 40 games a page. The category and language choices come
// from the start-up chain (initData, or fetchFilters and setFilters where the page
// is built later than the chain runs); the first results load on the page's first
// activation (initIfNeed). The keyword field suggests game names 400 ms after the
// last edit and offers the last five keywords on Backspace in an empty field.
// Searches run behind the busy overlay while the request waits in a local event
// loop on the GUI thread; a search started meanwhile (the keyboard still reaches the
// page) takes the place of the one under way, which ends without a word. The results' tiles are built for the rows in view and
// near it (VisibleTiles), so a search shows its first tiles without building all 40.
class ClassifyWidget : public QWidget {
    Q_OBJECT

public:
    explicit ClassifyWidget(QWidget* parent = nullptr);
    ~ClassifyWidget() override;

    // The filter-data step of the start-up chain, on the chain's thread; the web
    // client's result (1 = success) with its error text in err.
    int initData(std::shared_ptr<std::string> err);
    // The service's category and language choices (the languages the page offers
    // only), on any thread; 1 on success, else the web client's result with its
    // error text in err.
    static int fetchFilters(apifox::GameList& filters, const std::shared_ptr<std::string>& err);
    // Takes fetched choices into the filter boxes; GUI thread.
    void setFilters(apifox::GameList filters);
    // The first results, the first time the page is activated.
    void initIfNeed();
    void focusKeyword();

signals:
    void httpSuccessed();

public slots:
    void on_btnSearch_clicked();
    // Every filter back to 全部 and the keyword empty; when that is not the query the
    // tiles show, its first page is searched, so that the tiles show what the
    // controls do.
    void on_btnReset_clicked();
    // Requests one page of results for the current filters and keyword and shows it.
    void search(int page);
    void onHttpSuccessed();
    void on_edtKeyword_textChanged(const QString& text);
    void onTimeout();
    void onCompleterActivated(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void initView();
    void initConnect();
    // Puts the filter row's lists, each beside its name, in a layout that wraps.
    void wrapFilters();
    // The keyword field's hint, also as its tool tip for where the field is too narrow
    // to show it whole.
    void showKeywordHint();
    void showGames(const apifox::GameList& answer);
    AbstractItem* buildTile(const GameListItem& item);
    // A new query (Search, a filter change, a chosen suggestion) starts on page 1.
    void searchFromFirstPage();
    // Every filter back to 全部 and the keyword empty, without a search.
    void resetControls();

    // The filters (as the boxes' indexes), keyword and page of a search.
    struct Query {
        int category = 0;
        int language = 0;
        int order = 0;
        int emulator = 0;
        QString keyword;
        int page = 1;

        bool operator==(const Query&) const = default;
    };
    Query currentQuery(int page) const;
    // Puts every control back to the query whose tiles are shown: after a search that
    // could not load, or a keyword that cannot be searched.
    void showQueryOfTiles();

    Ui::ClassifyWidget* ui;
    // The page last asked for through the pager: asking for it again does nothing.
    int lastPage = -1;
    // The query whose tiles are shown.
    Query tilesQuery;
    // The filter groups; written on the chain's thread, read on the GUI thread,
    // both under optionsMutex.
    std::unique_ptr<apifox::GameList> options;
    std::mutex optionsMutex;
    QStringListModel* completerModel = nullptr;
    bool firstShow = true;
    QTimer* completionTimer = nullptr;
    // The search under way and the suggestions asked for: a newer one, or a search,
    // cancels the one before.
    NewestRequest searches;
    NewestRequest suggestions;
    VisibleTiles* tiles = nullptr;
    QSize tileSize;
};
