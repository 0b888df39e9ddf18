/*
 * Fills the game detail dialog from one catalogue record: texts, icon, stars, the start button and
 * the screenshot strip. All screenshots are requested at once, and each arrival goes through
 * addScreenshot: the first fixes the strip's card size, a picture turned the other way is
 * requested again as a cropped card, and the carousel gets its slides once the count reaches the
 * total. A click on the strip decodes the cached files full size for the viewer, and the start
 * button hands a library row made from the record to the main window's game flow.
 */
#include "ui/gameinfo/GameInfoDialog.h"

#include "db/Game.h"
#include "emulator/CatalogueRows.h"
#include "ui/common/GameFlow.h"
#include "ui/common/ProgressButton.h"
#include "ui/dialogs/LabelPicture.h"
#include "ui/dialogs/PictureDialog.h"
#include "ui/gameitem/DecimalText.h"
#include "utils/AppUtil2.h"
#include "utils/DownloadTypes.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"
#include "utils/web/BaseUrls.h"

#include "ui_GameInfoDialog.h"

#include <pixmill/DecodePicture.h>
#include <pixmill/ImageLoader.h>
#include <widgetkit/BoundedText.h>

#include <QPointer>

#include <memory>

namespace {

// Corner radius of the icon and of the screenshot cards.
constexpr int kRadius = 8;
const QSize kLandscapeCard(180, 120);
const QSize kPortraitCard(120, 180);

// An absent value shows as empty text.
QString text(const std::optional<std::string>& value)
{
    return value ? QString::fromStdString(*value) : QString();
}

} // namespace

GameInfoDialog::GameInfoDialog(apifox::Game record, QWidget* parent)
    : BaseDialog(parent), ui(new Ui::GameInfoDialog), game(std::move(record))
{
    ui->setupUi(this);
    setWindowTitle(tr("游戏信息"));
    initView();
    initTitleBar(ui->wigTitleBar);
    connect(ui->wigBanner, &QtCarousel::clicked, this, &GameInfoDialog::onCarouselClicked);
}

GameInfoDialog::~GameInfoDialog()
{
    delete ui;
}

void GameInfoDialog::retranslate()
{
    // retranslateUi resets the button to the form's text, so its action text is kept and put back;
    // fillTexts runs again because category and language go through trOV.
    const QString buttonText = ui->btnStart->text();
    ui->retranslateUi(this);
    fillTexts();
    ui->btnStart->setText(buttonText);
}

void GameInfoDialog::initView()
{
    loadIcon();

    // Empty when the id is no number; the button's taskEnded lambda is connected only when it is
    // set, so its dereference is always valid.
    gameId = readDecimal<uint64_t>(game.gameid);
    if (gameId) {
        ui->btnStart->setText(AppUtil2::gameActionText(*gameId));
        ui->btnStart->setTarget(static_cast<int>(*gameId), GAME);
        // After a task the button shows the game's own state, as the tiles do.
        connect(ui->btnStart, &ProgressButton::taskEnded, this,
                [this] { ui->btnStart->setText(AppUtil2::gameActionText(*gameId)); });
    } else {
        SPDLOG_WARN("game id [{}] is not a number", game.gameid);
        ui->btnStart->setEnabled(false);
    }
    fillTexts();

    ui->wigBanner->setMode(QtCarousel::Cards);
    ui->wigBanner->setAlignment(Qt::AlignCenter);
    ui->wigBanner->setArrowPosition(QtCarousel::Outside);
    ui->wigBanner->setArrowMode(QtCarousel::ArrowsAlways);
    ui->wigBanner->setMaxVisible(3);
    ui->wigBanner->setIndicatorPosition(QtCarousel::Outside);
    ui->wigBanner->setAutoPlay(false);
    ui->wigBanner->setIndicatorColor(palette().color(QPalette::Highlight));

    // A missing rating reads as "0", and one that is no number also gives 0 stars.
    ui->rating->setCount(readDecimal<int>(game.rating.value_or("0")).value_or(0));
    ui->btnStart->setFocus(Qt::OtherFocusReason);
    // Landscape cards until the first screenshot decides.
    ui->wigBanner->setItemSize(kLandscapeCard);
    loadScreenshots();
}

void GameInfoDialog::fillTexts()
{
    ui->lblGameName->setText(QString::fromStdString(game.gamename));
    ui->lblOriginalName->setText(text(game.orgname));
    ui->lblSize->setText(QString::fromStdString(game.size) + QStringLiteral("M"));
    ui->lblEmuType->setText(QString::fromStdString(game.emulatorshortname));
    ui->lblCategory->setText(trOV(game.categoryshortname.c_str()));
    ui->lblLanguage->setText(trOVJoined(game.language.value_or(std::string())));
    ui->edtDesc->setPlainText(boundedText(text(game.description)));
}

void GameInfoDialog::loadIcon()
{
    loadLabelPicture(ui->lblIco, imageBaseUrl + game.icon, pixmill::Fit::Crop, kRadius);
}

void GameInfoDialog::loadScreenshots()
{
    // total is the number of paths, the count addScreenshot waits for before filling the carousel.
    screenshots.clear();
    const std::vector<std::string> paths = game.allscreens.value_or(std::vector<std::string>());
    const int total = static_cast<int>(paths.size());
    // Each screenshot comes as a card of its own orientation; the first decides the strip's.
    for (const std::string& path : paths)
        loadScreenshot(imageBaseUrl + path, pixmill::Fit::CropTurned, total);
}

void GameInfoDialog::loadScreenshot(const std::string& url, pixmill::Fit fit, int total)
{
    // Before the first arrival screenshotSize is invalid and the landscape card is asked for;
    // later requests use the strip's size.
    const pixmill::PictureShape card{screenshotSize.isValid() ? screenshotSize : kLandscapeCard,
                                     ui->wigBanner->devicePixelRatioF(), kRadius, fit};
    // The file, for the viewer, reaches its callback first: callbacks run in the order
    // they were handed over.
    auto file = std::make_shared<QString>();
    QPointer<GameInfoDialog> self(this);
    DownloadItem* item = ImageLoader::load(url);
    item->into([file](const QString& path) { *file = path; });
    // The card callback reads the path the earlier callback stored, and the QPointer makes it do
    // nothing once the dialog is gone.
    item->into(card, [self, url, file, total](const QImage& picture) {
        if (self)
            self->addScreenshot(url, picture, *file, total);
    });
}

void GameInfoDialog::addScreenshot(const std::string& url, const QImage& card, const QString& file, int total)
{
    // A square picture counts as landscape.
    const auto upright = [](QSize size) { return size.height() > size.width(); };
    const QSize cardSize = card.deviceIndependentSize().toSize();
    if (!screenshotSize.isValid()) {
        // A first card of 120x180 makes the whole strip portrait.
        screenshotSize = upright(cardSize) ? kPortraitCard : kLandscapeCard;
        ui->wigBanner->setItemSize(screenshotSize);
    }
    // A screenshot turned the other way than the strip is cut to the strip's cards.
    if (!card.isNull() && upright(cardSize) != upright(screenshotSize)) {
        loadScreenshot(url, pixmill::Fit::Crop, total);
        return;
    }
    BannerItem slide;
    slide.pixmap = QPixmap::fromImage(card);
    slide.data = file;
    screenshots.append(slide);
    // The slides are in order of arrival, not of the record's paths.
    if (screenshots.size() == total)
        ui->wigBanner->setItems(screenshots);
}

void GameInfoDialog::onCarouselClicked(int index, QVariant)
{
    QList<BannerItem> pictures;
    for (const BannerItem& shot : screenshots) {
        BannerItem picture;
        // Read as the loader reads its pictures: only a picture file of the cache, within
        // the decoder's bounds.
        const QString file = shot.data.toString();
        // Decoded on the GUI thread, whole; a failed decoding still adds an empty picture, so
        // positions keep matching the clicked index.
        const pixmill::DecodedPicture whole = pixmill::decodePicture(file, pixmill::PictureShape{});
        if (whole.picture.isNull())
            SPDLOG_WARN("screenshot cannot be shown whole. file {}: {}", file, whole.why);
        picture.pixmap = QPixmap::fromImage(whole.picture);
        pictures.append(picture);
    }
    PictureDialog viewer(QString::fromStdString(game.gamename), pictures, index, this);
    viewer.exec();
}

void GameInfoDialog::on_btnStart_clicked()
{
    db::Game row;
    // Nothing happens when the id is no number or the record cannot become a library row.
    if (!gameId || !toDbGame(game, row)) {
        SPDLOG_WARN("game [{}] cannot become a library row", game.gameid);
        return;
    }
    // Without a flow on the main window the click does nothing.
    if (GameFlow* flow = GameFlow::of(OvUtil::mainWindow))
        flow->onGameButtonClicked(row, ui->btnStart);
}
