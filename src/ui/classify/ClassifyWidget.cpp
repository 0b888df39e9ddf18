#include "ui/classify/ClassifyWidget.h"

#include "ui/gameitem/DecimalText.h"
#include "ui/gameitem/GameItem.h"
#include "ui/gameitem/GameListItem.h"
#include "ui/gameitem/VisibleTiles.h"
#include "ui/loading/LoadingWidget2.h"

#include "emulator/CatalogueRows.h"
#include "utils/AppUtil2.h"
#include "utils/BlankText.h"
#include "utils/Config.h"
#include "utils/EmuType.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"
#include "utils/web/OvHttp.h"

#include "ui_ClassifyWidget.h"

#include <widgetkit/BoundedText.h>
#include <widgetkit/FlowLayout.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPointer>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kPageSize = 40;
constexpr int kHistorySize = 5;
constexpr int kSuggestionDelayMs = 400;
constexpr int kHintSlack = 4; // keeps the hint's last character clear of the frame
// The most a box of names from the service takes, so that a long name does not take a
// line of the filters to itself (a longer name is cut).
constexpr int kServiceBoxWidth = 200;
// The longest keyword the field takes: more than any game name needs, and the history
// popup lays out each kept keyword whole.
constexpr int kKeywordLimit = 100;

// The languages the page offers, as the service names them.
const char* const kKeptLanguages[] = {"简体中文", "繁体中文", "日文", "英文"};

bool isKeptLanguage(const apifox::Group& group)
{
    return std::any_of(std::begin(kKeptLanguages), std::end(kKeptLanguages),
                       [&group](const char* name) { return group.name == name; });
}

// The number of matching games, any number the service sends kept within 0 and the
// largest 64-bit number; 0 when the answer has none or it is no number.
int64_t totalOf(const apifox::GameList& answer)
{
    return readCount(answer.count.value_or(std::string("0")));
}

QString filterValue(const QComboBox* box)
{
    const QString value = box->currentData().toString();
    return value.isEmpty() ? QStringLiteral("0") : value;
}

} // namespace

ClassifyWidget::ClassifyWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::ClassifyWidget)
    , options(std::make_unique<apifox::GameList>())
    , completionTimer(new QTimer(this))
{
    ui->setupUi(this);
    completionTimer->setSingleShot(true);
    initView();
    initConnect();
}

ClassifyWidget::~ClassifyWidget()
{
    delete ui;
}

void ClassifyWidget::initView()
{
    ui->edtKeyword->installEventFilter(this);
    ui->edtKeyword->setMaxLength(kKeywordLimit);
    ui->edtKeyword->addAction(QIcon(":/icon/ic_search_dark.svg"), QLineEdit::LeadingPosition);
    showKeywordHint();

    completerModel = new QStringListModel(this);
    auto* completer = new QCompleter(completerModel, this);
    completer->setMaxVisibleItems(10);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setFilterMode(Qt::MatchContains);
    ui->edtKeyword->setCompleter(completer);

    for (QComboBox* box : {ui->cbCategory, ui->cbLanguage})
        box->setMaximumWidth(kServiceBoxWidth);
    wrapFilters();
    ui->lstClassfy->setContentsMargins(23, 0, 23, 0);
    ui->frmClassify->setContentsMargins(23, 0, 23, 0);
    tiles = new VisibleTiles(ui->lstClassfy, [this](QListWidgetItem* item) {
        return buildTile(*static_cast<GameListItem*>(item));
    });
}

void ClassifyWidget::wrapFilters()
{
    // Each list stays beside its name; the pairs go on as many lines as the page's
    // width needs, so the row never makes the page wider than the window has room for.
    QList<QWidgetList> pairs;
    for (QLabel* name : {ui->label, ui->label_2, ui->label_5, ui->label_4})
        pairs.append({name, name->buddy()});
    FlowLayout::replaceRow(ui->filterRow, pairs);
    ui->filterRow = nullptr;
}

void ClassifyWidget::showKeywordHint()
{
    const QString hint = tr("请输入关键字（按Backspace弹出搜索历史）");
    QLineEdit* edit = ui->edtKeyword;
    edit->ensurePolished(); // the theme's font
    edit->setPlaceholderText(hint);
    edit->setToolTip(hint);
    // The field takes the row's room up to the width that shows the whole hint: its
    // own size hint is 17 "x" wide besides its frame, margins and search icon.
    const QFontMetrics metrics = edit->fontMetrics();
    const int chrome = edit->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    edit->setMaximumWidth(std::max(edit->minimumWidth(), chrome + metrics.horizontalAdvance(hint) + kHintSlack));
    ui->keywordRow->setStretchFactor(edit, 1);
}

void ClassifyWidget::initConnect()
{
    connect(ui->pagination, &QtPagination::currentChanged, this, [this](int page) {
        if (page == lastPage)
            return;
        lastPage = page;
        search(page);
    });
    for (QComboBox* box : {ui->cbCategory, ui->cbLanguage, ui->cbOrder, ui->cbEmulator})
        connect(box, &QComboBox::currentIndexChanged, this, &ClassifyWidget::searchFromFirstPage);
    connect(this, &ClassifyWidget::httpSuccessed, this, &ClassifyWidget::onHttpSuccessed);
    connect(completionTimer, &QTimer::timeout, this, &ClassifyWidget::onTimeout);
    connect(ui->edtKeyword->completer(), qOverload<const QString&>(&QCompleter::activated), this,
            &ClassifyWidget::onCompleterActivated);
}

int ClassifyWidget::fetchFilters(apifox::GameList& filters, const std::shared_ptr<std::string>& err)
{
    const int result = OVHttp::getClassifyItemData(filters, err);
    if (result == 1)
        std::erase_if(filters.languagegroup, [](const apifox::Group& group) { return !isKeptLanguage(group); });
    return result;
}

int ClassifyWidget::initData(std::shared_ptr<std::string> err)
{
    apifox::GameList filters;
    const int result = fetchFilters(filters, err);
    if (result != 1)
        return result;
    {
        std::lock_guard lock(optionsMutex);
        *options = std::move(filters);
    }
    emit httpSuccessed();
    return 1;
}

void ClassifyWidget::setFilters(apifox::GameList filters)
{
    {
        std::lock_guard lock(optionsMutex);
        *options = std::move(filters);
    }
    onHttpSuccessed();
}

void ClassifyWidget::onHttpSuccessed()
{
    std::unique_lock lock(optionsMutex);
    const std::vector<apifox::Group> categories = options->categorygroup;
    const std::vector<apifox::Group> languages = options->languagegroup;
    lock.unlock();

    const QList<QComboBox*> boxes = {ui->cbCategory, ui->cbLanguage, ui->cbOrder, ui->cbEmulator};
    for (QComboBox* box : boxes) {
        box->blockSignals(true);
        box->clear();
    }
    const QString all = tr("全部");
    auto fillGroups = [&all](QComboBox* box, const std::vector<apifox::Group>& groups) {
        box->addItem(all, QStringLiteral("0"));
        for (const apifox::Group& group : groups)
            box->addItem(trOV(group.name.c_str()), QString::fromStdString(group.id));
    };
    fillGroups(ui->cbCategory, categories);
    fillGroups(ui->cbLanguage, languages);
    ui->cbOrder->addItem(tr("推荐"), QStringLiteral("0"));
    ui->cbOrder->addItem(tr("最新"), QStringLiteral("1"));
    ui->cbOrder->addItem(tr("最热"), QStringLiteral("2"));
    for (const EmuTypeEntry& platform : emuTypes) {
        const QString text = platform.type == ALLEMULATOR
                                 ? all
                                 : QString::fromLatin1(platform.name.data(), static_cast<int>(platform.name.size()));
        ui->cbEmulator->addItem(text, static_cast<int>(platform.type));
    }
    for (QComboBox* box : boxes)
        box->setCurrentIndex(0);
    ui->edtKeyword->clear();
    for (QComboBox* box : boxes)
        box->blockSignals(false);
}

void ClassifyWidget::initIfNeed()
{
    if (!firstShow)
        return;
    firstShow = false;
    resetControls();
    search(1);
}

void ClassifyWidget::focusKeyword()
{
    ui->edtKeyword->setFocus(Qt::OtherFocusReason);
}

void ClassifyWidget::on_btnSearch_clicked()
{
    searchFromFirstPage();
}

void ClassifyWidget::searchFromFirstPage()
{
    lastPage = -1;
    ui->pagination->setCurrentPage(1);
    search(1);
}

void ClassifyWidget::on_btnReset_clicked()
{
    resetControls();
    if (currentQuery(1) != tilesQuery)
        searchFromFirstPage();
}

void ClassifyWidget::resetControls()
{
    for (QComboBox* box : {ui->cbOrder, ui->cbLanguage, ui->cbEmulator, ui->cbCategory}) {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(0);
    }
    // No suggestions for a keyword cleared.
    const QSignalBlocker quiet(ui->edtKeyword);
    ui->edtKeyword->clear();
}

void ClassifyWidget::search(int page)
{
    // The suggestions of the keyword typed so far would cover the results.
    completionTimer->stop();
    ui->edtKeyword->completer()->popup()->hide();
    suggestions.cancel();

    const QString category = filterValue(ui->cbCategory);
    const QString emulator = QString::number(ui->cbEmulator->currentData().toInt());
    const QString language = filterValue(ui->cbLanguage);
    const QString keyword = ui->edtKeyword->text().trimmed();
    // The settings file keeps the history joined with "|".
    if (keyword.contains(QLatin1Char('|'))) {
        showQueryOfTiles();
        AppUtil2::warning(tr("搜索关键字不能包含“|”"), nullptr);
        return;
    }
    const Query asked = currentQuery(page);
    if (!isBlank(keyword) && OvUtil::config) {
        QStringList& history = OvUtil::config->SearchHistories;
        history.removeAll(keyword);
        history.prepend(keyword);
        while (history.size() > kHistorySize)
            history.removeLast();
    }
    const int order = ui->cbOrder->currentData().toInt();

    QPointer<ClassifyWidget> self = this;
    const auto busy = LoadingWidget2::show(window());
    apifox::GameList answer;
    auto err = std::make_shared<std::string>();
    const std::optional<int> result = searches.run([&] {
        return OVHttp::getGameList(answer, page, kPageSize, category.toStdString(), emulator.toStdString(), order,
                                   language.toStdString(), keyword.toStdString(), err);
    });
    // A newer search took this one's place: its tiles and controls are that one's.
    if (!self || !result)
        return;
    if (*result == 1) {
        tilesQuery = asked;
        ui->pagination->setPageSize(kPageSize);
        ui->pagination->setTotal(totalOf(answer));
        ui->pagination->rebuild();
        showGames(answer);
    } else {
        // The tiles stay those of the query shown, and so do the controls; asking for
        // the failed query again searches again.
        showQueryOfTiles();
        AppUtil2::error(QString::fromStdString(*err));
    }
}

ClassifyWidget::Query ClassifyWidget::currentQuery(int page) const
{
    return {ui->cbCategory->currentIndex(), ui->cbLanguage->currentIndex(), ui->cbOrder->currentIndex(),
            ui->cbEmulator->currentIndex(),  ui->edtKeyword->text(),         page};
}

void ClassifyWidget::showQueryOfTiles()
{
    const std::pair<QComboBox*, int> boxes[] = {{ui->cbCategory, tilesQuery.category},
                                                {ui->cbLanguage, tilesQuery.language},
                                                {ui->cbOrder, tilesQuery.order},
                                                {ui->cbEmulator, tilesQuery.emulator}};
    for (const auto& [box, index] : boxes) {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(index);
    }
    {
        // No suggestions for a keyword put back.
        const QSignalBlocker quiet(ui->edtKeyword);
        ui->edtKeyword->setText(tilesQuery.keyword);
    }
    lastPage = tilesQuery.page;
    ui->pagination->setCurrentPage(tilesQuery.page);
}

void ClassifyWidget::showGames(const apifox::GameList& answer)
{
    ui->lstClassfy->clear();
    if (!tileSize.isValid())
        tileSize = GameItem().size();
    for (const apifox::Game& game : answer.gamelist) {
        db::Game row;
        if (!toDbGame(game, row)) {
            SPDLOG_WARN("skipped a game with unreadable ids. gameid {}, emulatorid {}", game.gameid,
                        game.emulatorid);
            continue;
        }
        auto* item = new GameListItem(
            std::move(row), {QString::fromStdString(game.emulatorshortname), QString::fromStdString(game.size) + "M"});
        item->setSizeHint(tileSize);
        ui->lstClassfy->addItem(item);
    }
    tiles->update();
}

AbstractItem* ClassifyWidget::buildTile(const GameListItem& item)
{
    auto* tile = new GameItem;
    tile->setIconBackground(QColor("#2f2f44"));
    tile->setIconSize(QSize(70, 70));
    tile->setTags(item.tags);
    tile->setDbGame(item.game);
    return tile;
}

void ClassifyWidget::on_edtKeyword_textChanged(const QString& text)
{
    if (text.isEmpty())
        completionTimer->stop();
    else
        completionTimer->start(kSuggestionDelayMs);
}

void ClassifyWidget::onTimeout()
{
    const QString text = ui->edtKeyword->text();
    if (text.isEmpty())
        return;
    QStringList names;
    QPointer<ClassifyWidget> self = this;
    const std::optional<int> asked =
        suggestions.run([&] { return OVHttp::getGameNames(text.toStdString(), names) ? 1 : 0; });
    // Newer suggestions, or a search, took their place.
    if (!self || !asked || names.isEmpty())
        return;
    // The keyword changed: these suggestions are for a keyword already dealt with.
    if (ui->edtKeyword->text() != text)
        return;
    QCompleter* completer = ui->edtKeyword->completer();
    completer->setCompletionMode(QCompleter::PopupCompletion);
    // A suggestion of any length would be laid out whole by the list and the field.
    for (QString& name : names)
        name = boundedText(name);
    completerModel->setStringList(names);
    completer->complete();
}

void ClassifyWidget::onCompleterActivated(const QString&)
{
    completionTimer->stop();
    completerModel->setStringList({});
    searchFromFirstPage();
}

bool ClassifyWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->edtKeyword) {
        if (event->type() == QEvent::FocusOut) {
            completionTimer->stop();
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace &&
                   ui->edtKeyword->text().isEmpty()) {
            QCompleter* completer = ui->edtKeyword->completer();
            completerModel->setStringList(OvUtil::config ? OvUtil::config->SearchHistories : QStringList());
            completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
            completer->complete();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ClassifyWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    ui->retranslateUi(this);
    showKeywordHint();
    onHttpSuccessed();
    lastPage = -1;
    search(ui->pagination->currentPage());
}
