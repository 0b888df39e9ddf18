#pragma once

#include "ui/basedialog/BaseDialog.h"
#include "utils/web/apifox/Game.h"

#include <pixmill/PictureShape.h>
#include <widgetkit/BannerItem.h>

#include <QImage>
#include <QList>
#include <QSize>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <string>

namespace Ui {
class GameInfoDialog;
}

// One catalogue game in detail: icon, names, languages, platform, size, category,
// stars, description and a strip of screenshots (portrait or landscape cards, as the
// first arriving picture is), with the game's get/launch button handed to the main
// window's flow. A click on a screenshot shows all of them full size.
//
// Texts of the record are shown as plain text; a record without its optional
// members shows them empty; an id that is not a number disables the button.
// GUI thread only; picture callbacks that arrive after the dialog is gone do nothing.
class GameInfoDialog : public BaseDialog {
    Q_OBJECT

public:
    GameInfoDialog(apifox::Game game, QWidget* parent);
    ~GameInfoDialog() override;

    void retranslate() override;

    // The screenshots that arrived so far, in order of arrival.
    const QList<BannerItem>& screenshotList() const { return screenshots; }
    QSize screenshotCardSize() const { return screenshotSize; }

private slots:
    void on_btnStart_clicked();
    void onCarouselClicked(int index, QVariant v);

private:
    void initView();
    void fillTexts();
    void loadIcon();
    void loadScreenshots();
    // Asks for the screenshot's local file and its card, for the strip's card size once
    // the strip has one.
    void loadScreenshot(const std::string& url, pixmill::Fit fit, int total);
    void addScreenshot(const std::string& url, const QImage& card, const QString& file, int total);

    Ui::GameInfoDialog* ui;
    apifox::Game game;
    QList<BannerItem> screenshots;
    QSize screenshotSize{-1, -1};
    std::optional<uint64_t> gameId;
};
