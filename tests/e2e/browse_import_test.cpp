// Browsing the home page and importing a local game as a user does: real pointer input
// (XTest) where the user points at the page (the carousel, game tiles), the automation
// socket for buttons, dialogs and the file chooser. What the page should show comes
// from the demo service's own answers. Screenshots of each step land in the build
// folder's e2e-screenshots.

#include "e2e_fixture.h"

#include "support/shown_text.h"
#include "wm/x11_input.h"

#include <QImage>
#include <QJsonDocument>
#include <QRect>

#include <httplib.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <limits>

namespace fs = std::filesystem;

namespace {

using e2e::isVisible;

// The home page's carousel shows its slides as cards of this size, the current one in
// the middle of the carousel.
constexpr QSize kCard(560, 200);
// The carousel's arrows: 36 px circles, 18 px in from its sides, centred on the cards.
constexpr int kArrowInset = 18 + 36 / 2;
// Its indicator bars, one per slide, centred in a row near its bottom.
constexpr int kBarPitch = 20;
constexpr int kBarFromBottom = 8;

QRect rectOf(const QJsonObject& widget)
{
    return {widget["x"].toInt(), widget["y"].toInt(), widget["w"].toInt(), widget["h"].toInt()};
}

void clickAt(QPoint global)
{
    x11input::press(global);
    x11input::release(global);
}

// Mean difference per colour channel between the screen inside `area` and the picture
// stretched over it, on a grid that keeps clear of the rounded corners.
double differenceTo(const QImage& screen, const QRect& area, const QImage& picture)
{
    const QImage fitted = picture.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    constexpr int kSteps = 12;
    double sum = 0;
    for (int i = 1; i < kSteps; ++i) {
        for (int j = 1; j < kSteps; ++j) {
            const QPoint at(area.width() * i / kSteps, area.height() * j / kSteps);
            const QRgb seen = screen.pixel(area.topLeft() + at);
            const QRgb drawn = fitted.pixel(at);
            sum += std::abs(qRed(seen) - qRed(drawn)) + std::abs(qGreen(seen) - qGreen(drawn))
                + std::abs(qBlue(seen) - qBlue(drawn));
        }
    }
    return sum / ((kSteps - 1) * (kSteps - 1) * 3);
}

// The slide whose picture the screen shows inside `area`: the one clearly closer than
// every other; -1 when none is.
int shownSlide(const QImage& screen, const QRect& area, const std::vector<QImage>& slides)
{
    if (!screen.rect().contains(area))
        return -1;
    int best = -1;
    double bestDifference = std::numeric_limits<double>::max();
    double runnerUp = bestDifference;
    for (size_t i = 0; i < slides.size(); ++i) {
        const double difference = differenceTo(screen, area, slides[i]);
        if (difference < bestDifference) {
            runnerUp = bestDifference;
            bestDifference = difference;
            best = static_cast<int>(i);
        } else if (difference < runnerUp) {
            runnerUp = difference;
        }
    }
    return bestDifference * 3 < runnerUp ? best : -1;
}

class BrowseAndImport : public e2e::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!x11input::available())
            GTEST_SKIP() << "the X server has no XTest";
        // The desktop's opener, which the program hands web addresses to, records them
        // instead of starting a browser.
        const fs::path opener = dir.write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.record\"\n");
        fs::permissions(opener, fs::perms::owner_all);
        QProcessEnvironment extra;
        extra.insert("PATH",
                     QString::fromStdString(opener.parent_path().string()) + ':' + qEnvironmentVariable("PATH"));
        // A user who has switched off the update check: no offer comes in between.
        dir.write(orvane.dataDir().lexically_relative(dir.path()) / "orvane.cfg", "[Set]\nCheckUpdate=0\n");
        ASSERT_TRUE(orvane.start(extra)) << "the program did not offer its automation socket";
        ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    }

    // The client interface's answer to an action of the catalogue, in Chinese.
    QJsonObject catalogue(const std::string& action, httplib::Params params = {})
    {
        params.emplace("model", "appstore");
        params.emplace("action", action);
        params.emplace("source", "pc");
        httplib::Client client(service.base);
        testsupport::waitAsLongAsTheTests(client);
        const auto res = client.Post("/clientapi/", params);
        return res ? QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object() : QJsonObject();
    }

    fs::path browserRecord() const { return dir / "bin/xdg-open.record"; }

    QByteArray serviceGet(const std::string& path)
    {
        httplib::Client client(service.base);
        testsupport::waitAsLongAsTheTests(client);
        const auto res = client.Get(path);
        return res && res->status == 200 ? QByteArray::fromStdString(res->body) : QByteArray();
    }

    QString gameName(const QJsonValue& gameId)
    {
        return catalogue("gameinfo", {{"gameid", std::to_string(gameId.toInteger())}})
            .value("gameinfo")["gamename"]
            .toString();
    }

    QImage screen(const QString& step)
    {
        orvane.screenshot(step);
        return QImage(QString::fromStdString((e2e::screenshotFolder() / (step.toStdString() + ".png")).string()));
    }

    // Waits for the game information dialog to show `name`, then closes it.
    void expectGameInfoAndClose(const QString& name, const QString& step)
    {
        const auto showsGame = [&name](const QJsonObject& label) {
            return isVisible(label) && label["text"].toString() == name;
        };
        const QJsonObject title = orvane.waitFor("widget GameInfoDialog/lblGameName", showsGame);
        orvane.screenshot(step);
        EXPECT_EQ(title["text"].toString(), name) << "the game information dialog did not show the game";
        EXPECT_TRUE(e2e::hasWindowTitled(orvane.request("windows"), QString::fromUtf8("游戏信息")));
        ASSERT_TRUE(orvane.request("click GameInfoDialog/btnClose")["ok"].toBool());
        EXPECT_FALSE(isVisible(orvane.waitFor("widget GameInfoDialog", [](const QJsonObject& dialog) {
            return !isVisible(dialog);
        }))) << "the dialog did not close";
        EXPECT_TRUE(isVisible(orvane.widget("pageFeatured")));
    }

    // Imports files the user has (written below the test's folder) as a game of the
    // platform, through the my-games page's platform question and file chooser; their
    // paths. The my-games page shows its local games afterwards.
    std::vector<fs::path> importFiles(const char* platform, const std::vector<std::string>& names)
    {
        std::vector<fs::path> files;
        for (const std::string& name : names)
            files.push_back(dir.write(fs::path("roms") / platform / name, name + std::string(1024, '\x5a')));
        chooseForImport(platform, files);
        return files;
    }

    // Imports the files, which are there already, through the same steps.
    void chooseForImport(const char* platform, const std::vector<fs::path>& files)
    {
        QStringList typed;
        for (const fs::path& file : files)
            typed << QString::fromStdString(file.string());
        if (!isVisible(orvane.widget("pageMyGame/importButton"))) {
            EXPECT_TRUE(orvane.request("click btnMyGame")["ok"].toBool());
            EXPECT_TRUE(isVisible(orvane.waitFor("widget pageMyGame", isVisible)));
            EXPECT_TRUE(orvane.request("click pageMyGame/btnLocal")["ok"].toBool());
            EXPECT_TRUE(isVisible(orvane.waitFor("widget pageMyGame/importButton", isVisible)));
            orvane.screenshot("mygame-local");
        }
        EXPECT_TRUE(orvane.request("click pageMyGame/importButton")["ok"].toBool());
        EXPECT_TRUE(isVisible(orvane.waitFor("widget InputDialog/lstItems", isVisible))) << "no platform question";
        EXPECT_TRUE(orvane.request(QString("set InputDialog/lstItems %1").arg(platform))["ok"].toBool());
        orvane.screenshot(QString("import-%1-platform").arg(platform));
        EXPECT_TRUE(orvane.request("click InputDialog/btnOk")["ok"].toBool());

        const QJsonObject chooser = orvane.waitFor("widget fileNameEdit", isVisible);
        EXPECT_TRUE(isVisible(chooser)) << "no file chooser of Qt's own (a native one cannot be driven)";
        // Several files are typed as the chooser lists them: each in quotes.
        const QString typedNames = typed.size() == 1 ? typed.front() : '"' + typed.join("\" \"") + '"';
        EXPECT_TRUE(orvane.request("set fileNameEdit " + typedNames)["ok"].toBool());
        orvane.screenshot(QString("import-%1-file-chooser").arg(platform));
        EXPECT_TRUE(orvane.request("key Return")["ok"].toBool());
    }

    // The toast shown next, once it has slid in.
    QJsonObject nextToast(const QString& step)
    {
        const QJsonObject toast = orvane.waitFor("widget QtToast", isVisible);
        orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(800));
        orvane.screenshot(step);
        return toast;
    }

    e2e::OrvaneProgram orvane{dir / "home", service, e2e::screenshotFolder()};
};

// The carousel shows the service's pictures; its arrows step through them while the
// pointer rests on it, and a click on a slide opens what the slide points at.
TEST_F(BrowseAndImport, CarouselStepsThroughTheServicesSlidesAndOpensWhatASlidePointsAt)
{
    const QJsonArray ads = QJsonDocument::fromJson(serviceGet("/index/index/getAdList/")).object()["data"].toArray();
    std::vector<QImage> slides;
    for (const QJsonValue& ad : ads) {
        slides.push_back(QImage::fromData(serviceGet(QUrl(ad["img_url"].toString()).path().toStdString())));
        ASSERT_FALSE(slides.back().isNull());
    }
    ASSERT_GE(slides.size(), 3u) << "the demo service offers too few slides to step through";
    const int count = static_cast<int>(slides.size());

    const QRect carousel = rectOf(orvane.waitFor("widget pageFeatured/wigBanner", isVisible));
    const QRect card(QPoint(carousel.x() + carousel.width() / 2 - kCard.width() / 2, carousel.y()), kCard);
    int shown = -1;
    orvane.waitFor("windows", [&](const QJsonObject&) {
        shown = shownSlide(screen("carousel"), card, slides);
        return shown >= 0;
    });
    ASSERT_GE(shown, 0) << "the carousel shows none of the service's pictures";

    // Resting on the carousel stops it turning on its own and shows its arrows; from
    // then on the slide shown stays.
    x11input::moveTo(carousel.topLeft() - QPoint(0, 40));
    x11input::moveTo(card.center());
    const auto waitForSlide = [&](int expected, const QString& step) {
        orvane.waitFor("windows", [&](const QJsonObject&) {
            shown = shownSlide(screen(step), card, slides);
            return shown == expected;
        });
        return shown;
    };
    int first = -1;
    orvane.waitFor("windows", [&](const QJsonObject&) {
        const int before = first;
        first = shownSlide(screen("carousel-hovered"), card, slides);
        return first >= 0 && first == before;
    });
    ASSERT_GE(first, 0);
    const QPoint right(carousel.right() - kArrowInset, carousel.y() + kCard.height() / 2);
    const QPoint left(carousel.x() + kArrowInset, right.y());

    clickAt(right);
    EXPECT_EQ(waitForSlide((first + 1) % count, "carousel-next"), (first + 1) % count);
    clickAt(left);
    ASSERT_EQ(waitForSlide(first, "carousel-back"), first);
    // Pointing at an indicator bar below the cards shows its slide.
    const int pointed = (first + 2) % count;
    const int firstBar = carousel.x() + (carousel.width() - kBarPitch * count + 4) / 2;
    x11input::moveTo(QPoint(firstBar + kBarPitch * pointed + kBarPitch / 2 - 2, carousel.bottom() - kBarFromBottom));
    ASSERT_EQ(waitForSlide(pointed, "carousel-indicator"), pointed);

    // On to a slide of each kind that does something, then a click on it: one that
    // points at a game shows the game, one that points at a web page opens it in the
    // user's browser.
    const auto stepTo = [&](int turnType, const QString& step) {
        for (int steps = 0; steps < count && ads[shown]["turn_type"].toInt() != turnType; ++steps) {
            const int next = (shown + 1) % count;
            clickAt(right);
            ASSERT_EQ(waitForSlide(next, step), next);
        }
        ASSERT_EQ(ads[shown]["turn_type"].toInt(), turnType) << "no slide of that kind";
    };
    stepTo(1, "carousel-to-game");
    clickAt(card.center());
    expectGameInfoAndClose(gameName(ads[shown]["game_id"]), "carousel-game-info");

    stepTo(2, "carousel-to-web-page");
    clickAt(card.center());
    const std::string address = ads[shown]["turn_url"].toString().toStdString();
    orvane.waitFor("windows", [&](const QJsonObject&) {
        return testsupport::readFile(browserRecord()).find(address) != std::string::npos;
    });
    EXPECT_EQ(testsupport::readFile(browserRecord()), address + "\n") << "the web page was not opened";

    // A click on the card beside the current one opens what that card points at.
    const int beside = (shown + count - 1) % count;
    ASSERT_EQ(ads[beside]["turn_type"].toInt(), 1) << "the card left of the web page's points at no game";
    clickAt(QPoint(card.x() - 60, card.y() + 40));
    expectGameInfoAndClose(gameName(ads[beside]["game_id"]), "carousel-card-beside");
}

// Each rank tab lists its own ranking, the service's order; a tile of each list of the
// page opens the information dialog of its game.
TEST_F(BrowseAndImport, RankTabsSwitchTheRankingAndTilesOpenTheirGame)
{
    const QJsonObject home = catalogue("pc_index");
    struct Rank {
        const char* tab;
        const char* list;
    };
    // The total ranking last: back to where the page started.
    constexpr std::array<Rank, 5> ranks{{{"btnGrappleRank", "game_list_fight"},
                                         {"btnShootRank", "game_list_shoot"},
                                         {"btnRaceCarRank", "game_list_racing"},
                                         {"btnMovementRank", "game_list_action"},
                                         {"btnTotalRank", "game_list_totalhot"}}};
    QString shownFirst = home["game_list_totalhot"].toArray().first()["gamename"].toString();
    for (const Rank& rank : ranks) {
        SCOPED_TRACE(rank.tab);
        const QJsonArray games = home[rank.list].toArray();
        ASSERT_FALSE(games.isEmpty());
        const QString firstName = games.first()["gamename"].toString();
        ASSERT_NE(firstName, shownFirst) << "two rankings begin alike: the switch would go unseen";
        shownFirst = firstName;
        ASSERT_TRUE(orvane.request(QString("click pageFeatured/%1").arg(rank.tab))["ok"].toBool());
        const auto leads = [&firstName](const QJsonObject& name) {
            return isVisible(name) && name["toolTip"].toString() == firstName;
        };
        const QJsonObject tile = orvane.waitFor("widget pageFeatured/lstHot/lblName", leads);
        orvane.screenshot(QString("rank-%1").arg(rank.tab));
        EXPECT_EQ(tile["toolTip"].toString(), firstName);
        EXPECT_EQ(orvane.widget("pageFeatured/lstHot")["count"].toInt(), games.size());
        EXPECT_TRUE(orvane.widget(QString("pageFeatured/%1").arg(rank.tab))["checked"].toBool());
    }

    for (const char* list : {"lstWeek", "lstHot", "lstNew"}) {
        SCOPED_TRACE(list);
        const QString tile = QString("pageFeatured/%1/").arg(list);
        const QString name = orvane.widget(tile + "lblName")["toolTip"].toString();
        ASSERT_FALSE(name.isEmpty()) << "the list shows no named tile";
        const QRect cover = rectOf(orvane.widget(tile + "lbl"));
        ASSERT_TRUE(rectOf(orvane.widget("pageFeatured/scrollFeatured")).contains(cover.center()))
            << "the tile lies outside the page's view";
        clickAt(cover.center());
        expectGameInfoAndClose(name, QString("tile-%1").arg(list));
    }
}

// A row of the library, read as the program stored it.
struct LibraryRow {
    std::string name;
    int platform = 0;
    int kind = 0;
    std::string folder;
    std::string roms;
};

std::vector<LibraryRow> libraryRows(const fs::path& database)
{
    std::vector<LibraryRow> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name, emu_type, type, save_menu, filenames FROM Game", -1, &query, nullptr)
            == SQLITE_OK) {
            const auto text = [query](int column) {
                const unsigned char* value = sqlite3_column_text(query, column);
                return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
            };
            while (sqlite3_step(query) == SQLITE_ROW)
                rows.push_back({text(0), sqlite3_column_int(query, 1), sqlite3_column_int(query, 2), text(3), text(4)});
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return rows;
}

// ROMs the user already has, imported from the my-games page through the platform
// question and the file chooser, become local games of the library: one file, and a
// disc image chosen together with its cue sheet (which goes along but is no ROM).
TEST_F(BrowseAndImport, ImportsLocalGamesChosenInTheFileChooser)
{
    struct Import {
        const char* platform; // as the platform question lists it
        int platformId;
        std::vector<std::string> files; // the ROM first
        const char* title;
    };
    const std::array<Import, 2> imports{{
        {"FC", 125, {"小蜜蜂 Deluxe.nes"}, "小蜜蜂 Deluxe"},
        {"PS", 119, {"Night Drive.bin", "Night Drive.cue"}, "Night Drive"},
    }};

    for (size_t i = 0; i < imports.size(); ++i) {
        const Import& import = imports[i];
        SCOPED_TRACE(import.platform);
        const QString title = QString::fromUtf8(import.title);
        const std::vector<fs::path> files = importFiles(import.platform, import.files);
        ASSERT_FALSE(HasFailure());

        const auto listed = [count = static_cast<int>(i + 1)](const QJsonObject& list) {
            return list["count"].toInt() == count;
        };
        EXPECT_TRUE(listed(orvane.waitFor("widget pageMyGame/lstMyGame", listed))) << "the import added no tile";
        EXPECT_FALSE(isVisible(orvane.widget("fileNameEdit")));
        // The keyword box finds the new tile.
        ASSERT_TRUE(orvane.request("set pageMyGame/edtSearch " + title)["ok"].toBool());
        const auto named = [&title](const QJsonObject& name) {
            return isVisible(name) && name["toolTip"].toString() == title;
        };
        const QJsonObject tile = orvane.waitFor("widget pageMyGame/lstMyGame/lblName", named);
        orvane.screenshot(QString("import-%1-done").arg(import.platform));
        EXPECT_EQ(tile["toolTip"].toString(), title) << "the imported game shows no tile";
        ASSERT_TRUE(orvane.request("set pageMyGame/edtSearch")["ok"].toBool()); // no text: empties the box

        const std::vector<LibraryRow> rows = libraryRows(orvane.dataDir() / "orvane.db");
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&title](const LibraryRow& r) { return r.name == title.toStdString(); });
        ASSERT_NE(row, rows.end()) << "no library row for the game";
        EXPECT_EQ(row->platform, import.platformId);
        EXPECT_EQ(row->kind, 2); // a local game
        EXPECT_NE(row->roms.find(files.front().filename().string()), std::string::npos) << row->roms;
        for (const fs::path& file : files) {
            EXPECT_EQ(testsupport::readFile(fs::path(row->folder) / file.filename()), testsupport::readFile(file))
                << file.filename() << " was not copied into the game's folder";
            EXPECT_TRUE(fs::exists(file)) << "the user's own file must stay where it was";
        }
        if (files.size() > 1) {
            EXPECT_EQ(row->roms.find(files.back().filename().string()), std::string::npos) << row->roms;
        }
    }
    EXPECT_EQ(libraryRows(orvane.dataDir() / "orvane.db").size(), imports.size());
}

// A file the import cannot copy (a pipe named as a ROM) is named with where it was to go
// and why, and makes no game; a game renamed to invisible characters alone keeps its
// name and the user is told why.
TEST_F(BrowseAndImport, AFailedImportAndABlankRenameSayWhy)
{
    const fs::path pipe = dir / "roms" / "FC" / "Broken.nes";
    fs::create_directories(pipe.parent_path());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    chooseForImport("FC", {pipe});
    ASSERT_FALSE(HasFailure());
    const QString copyTold = nextToast("import-of-a-pipe")["text"].toString();
    EXPECT_TRUE(copyTold.startsWith(QString::fromUtf8("无法复制文件（这不是普通文件）：%1 → ")
                                        .arg(QString::fromStdString(pipe.string()))))
        << copyTold.toStdString();
    EXPECT_TRUE(libraryRows(orvane.dataDir() / "orvane.db").empty());

    importFiles("FC", {"Hero.nes"});
    ASSERT_FALSE(HasFailure());
    const auto listed = [](const QJsonObject& list) { return list["count"].toInt() == 1; };
    ASSERT_TRUE(listed(orvane.waitFor("widget pageMyGame/lstMyGame", listed))) << "the import added no tile";
    orvane.waitFor("widget QtToast", [](const QJsonObject& toast) { return !isVisible(toast); });
    ASSERT_TRUE(orvane.request("click pageMyGame/lstMyGame/btnRename")["ok"].toBool());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget InputDialog/edtText", isVisible))) << "no name question";
    ASSERT_TRUE(orvane.request(QString::fromUtf8("set InputDialog/edtText \u200B\u2060"))["ok"].toBool());
    ASSERT_TRUE(orvane.request("click InputDialog/btnOk")["ok"].toBool());
    EXPECT_EQ(nextToast("rename-to-a-blank-name")["text"].toString(), QString::fromUtf8("游戏名称不能为空白，请输入一个名称"));
    const std::vector<LibraryRow> rows = libraryRows(orvane.dataDir() / "orvane.db");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().name, "Hero");
    EXPECT_EQ(orvane.widget("pageMyGame/lstMyGame/lblName")["toolTip"].toString(), "Hero");
}

// A game of two discs whose names differ only near their end: the disc chooser names
// each disc by what tells it from the other, in view, with the file's whole name when
// the pointer rests on it.
TEST_F(BrowseAndImport, DiscChooserShowsWhatTellsTheDiscsApart)
{
    const std::string name = "Legend of the Crystal Warriors";
    importFiles("PS", {name + " (Disc 1).bin", name + " (Disc 2).bin"});
    ASSERT_FALSE(HasFailure());
    const auto listed = [](const QJsonObject& list) { return list["count"].toInt() == 1; };
    ASSERT_TRUE(listed(orvane.waitFor("widget pageMyGame/lstMyGame", listed))) << "the import added no tile";

    // The first start gets the platform's emulator; the next one asks for the disc.
    const QString start = QString::fromUtf8("启动");
    const auto startable = [&start](const QJsonObject& button) {
        return button["enabled"].toBool() && button["text"].toString() == start;
    };
    ASSERT_TRUE(orvane.request("click pageMyGame/lstMyGame/btnDownload")["ok"].toBool());
    QJsonObject chooser = orvane.waitFor("widget InputDialog/lstItems", isVisible, std::chrono::milliseconds(3000));
    if (!isVisible(chooser)) {
        const QString button = "pageMyGame/lstMyGame/btnDownload";
        ASSERT_TRUE(startable(orvane.waitFor("widget " + button, startable))) << "the emulator did not come";
        ASSERT_TRUE(orvane.request("click " + button)["ok"].toBool());
        chooser = orvane.waitFor("widget InputDialog/lstItems", isVisible);
    }
    ASSERT_TRUE(isVisible(chooser)) << "no disc chooser";
    orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(500)); // it settles
    orvane.screenshot("disc-chooser");
    for (const char* disc : {"盘 1", "盘 2"}) {
        EXPECT_TRUE(orvane.request(QString::fromUtf8("set InputDialog/lstItems %1").arg(QString::fromUtf8(disc)))["ok"].toBool())
            << "the chooser does not list " << disc;
    }
    const QRect list = rectOf(orvane.widget("InputDialog/lstItems")); // where it settled
    x11input::moveTo(QPoint(list.x() + 40, list.y() + 12));
    const QJsonObject tip = orvane.waitFor("widget qtooltip_label", isVisible);
    orvane.screenshot("disc-chooser-tool-tip");
    EXPECT_EQ(testsupport::shownToolTip(tip["text"].toString()), QString::fromStdString(name + " (Disc 1).bin"));
    ASSERT_TRUE(orvane.request("click InputDialog/btnCancel")["ok"].toBool());
    EXPECT_FALSE(isVisible(orvane.waitFor("widget InputDialog", [](const QJsonObject& d) { return !isVisible(d); })));
}

} // namespace
