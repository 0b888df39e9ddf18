// Names and texts from the service, and a name the user types, carry markup: every
// page and dialog that shows them must show the markup's characters, never bold
// text, a link or a picture read from a local file.

#include "app_fixture.h"

#include "db/DbUtil.h"
#include "ui/gameitem/MyGameItem.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/setting/SettingDialog.h"
#include "utils/Config.h"
#include "utils/EmuType.h"
#include "utils/OvUtil.h"
#include "utils/web/BaseUrls.h"

#include "support/shown_text.h"

#include <helmkit/strings.h>
#include <widgetkit/QtCarousel.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using mainwindowtest::onModalOfClass;
using mainwindowtest::waitFor;

// What the demo service's hostile names begin with, short enough to survive the
// eliding of a name; a rendering would drop the tag.
const QString kMarkup = QStringLiteral("<b>Hostile");
// What a user types as a game's new name.
const QString kTypedName = QStringLiteral("<b>Hostile</b><img src=\"file:///etc/passwd\"> typed");
constexpr uint64_t kLocalGame = 42;

class ServiceText : public mainwindowtest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        misbehave({{"hostile_names", true}});
        storeImportedGame();
        window = std::make_unique<MainWindow>();
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(waitForHomePage(*window));
    }
    void TearDown() override
    {
        window.reset();
        AppTest::TearDown();
    }

    // A game the user imported, named as the service names its games.
    static void storeImportedGame()
    {
        db::Game game;
        game.id = kLocalGame;
        game.name = "<b>Hostile</b><a href=\"http://127.0.0.1/\">link</a> imported";
        game.type = 2;
        game.emu_type = FC;
        game.installed = true;
        game.lang = 1;
        game.filenames = {"game.nes"};
        const fs::path folder = fs::path(helmkit::wideToUtf8(OvUtil::config->localGamePath())) / "FC" / "42";
        fs::create_directories(folder);
        std::ofstream(folder / "game.nes") << "rom";
        game.save_menu = folder.string();
        DbUtil::storage()->replace(game);
    }

    template <class T = QWidget>
    T* find(const QWidget* scope, const char* name) const
    {
        return scope->findChild<T*>(QString::fromLatin1(name));
    }
    void click(const char* name) const { find<QAbstractButton>(window.get(), name)->click(); }

    std::unique_ptr<MainWindow> window;
};

// Every text of the window that carries the markup shows its characters; at least
// one does, so the service's text did reach it.
void expectMarkupShownAsText(const QWidget* window, const std::string& step)
{
    int places = 0;
    for (const testsupport::ShownText& text : testsupport::shownTexts(window)) {
        if (!text.raw.contains(QStringLiteral("Hostile")) && !text.shown.contains(QStringLiteral("Hostile")))
            continue;
        ++places;
        EXPECT_TRUE(text.shown.contains(kMarkup))
            << step << ": " << text.where.toStdString() << " shows \"" << text.shown.toStdString() << "\"";
    }
    EXPECT_GT(places, 0) << step << ": no text of the service shows";
}

bool listed(const QListWidget* list)
{
    return list && list->isVisible() && list->count() > 0;
}

// Checks the texts of the first dialog of that class that comes up, then hands it
// to `then` (which closes it unless told otherwise); `seen` records that it came.
void checkDialogOfClass(const char* className, const std::string& step, bool& seen,
                        std::function<void(QWidget*)> then = [](QWidget* dialog) { dialog->close(); })
{
    onModalOfClass(className, [step, &seen, then](QWidget* dialog) {
        seen = true;
        expectMarkupShownAsText(dialog, step);
        then(dialog);
    });
}

TEST_F(ServiceText, EveryPageAndDialogShowsMarkupAsText)
{
    expectMarkupShownAsText(window.get(), "home page");

    bool information = false;
    bool viewer = false;
    checkDialogOfClass("GameInfoDialog", "game information", information, [&viewer](QWidget* dialog) {
        auto* screenshots = dialog->findChild<QtCarousel*>("wigBanner");
        EXPECT_TRUE(waitFor([&] { return !screenshots->items().isEmpty(); }));
        checkDialogOfClass("PictureDialog", "screenshot viewer", viewer);
        emit screenshots->clicked(0, QVariant());
        dialog->close();
    });
    OvUtil::showGameInfo(1000002, window.get());
    EXPECT_TRUE(information && viewer);

    click("btnClassify");
    ASSERT_TRUE(waitFor([&] { return listed(find<QListWidget>(window.get(), "lstClassfy")); }));
    expectMarkupShownAsText(window.get(), "classified search");

    // Getting a game asks about its sharer, then lists it on the download page.
    bool source = false;
    checkDialogOfClass("SourceDialog", "source confirmation", source,
                       [](QWidget* dialog) { dialog->findChild<QPushButton*>("btnOk")->click(); });
    auto* tiles = find<QListWidget>(window.get(), "lstClassfy");
    tiles->itemWidget(tiles->item(0))->findChild<QAbstractButton*>("btnDownload")->click();
    EXPECT_TRUE(source);
    click("btnDownloadMgr");
    ASSERT_TRUE(waitFor([&] { return listed(find<QListWidget>(window.get(), "lstDownload")); }));
    expectMarkupShownAsText(window.get(), "download page");

    click("btnMyGame");
    // The game got above joins the grid once its download has finished, which
    // rebuilds the grid: a rename asked of a tile before that would go with the tile.
    auto* library = find<QListWidget>(window.get(), "lstMyGame");
    ASSERT_TRUE(waitFor([&] { return listed(library) && library->count() == 2; })) << library->count() << " games";
    expectMarkupShownAsText(window.get(), "my games");
    onModalOfClass("InputDialog", [](QWidget* input) {
        input->findChild<QLineEdit*>()->setText(kTypedName);
        input->findChild<QPushButton*>("btnOk")->click();
    });
    MyGameItem* imported = nullptr;
    for (int row = 0; row < library->count() && !imported; ++row) {
        auto* tile = qobject_cast<MyGameItem*>(library->itemWidget(library->item(row)));
        if (tile && tile->dbGame()->id == kLocalGame)
            imported = tile;
    }
    ASSERT_NE(imported, nullptr) << "the imported game has no tile";
    imported->findChild<QAbstractButton*>("btnRename")->click();
    auto renamed = DbUtil::storage()->get_pointer<db::Game>(kLocalGame);
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->name, kTypedName.toStdString());
    expectMarkupShownAsText(window.get(), "my games after a rename");

    // Updates come over verified https only: the TLS listener, with its test authority.
    {
        const testsupport::ScopedEnv trust("SSL_CERT_FILE", demo->authority.string());
        updateBaseUrl = demo->httpsBase;
        bool notes = false;
        checkDialogOfClass("UpdateDialog", "release notes", notes);
        OvUtil::needUpdate(true, window.get());
        EXPECT_TRUE(notes);
    }

    {
        SettingDialog settings(window.get());
        settings.show();
        settings.findChild<QAbstractButton*>("btnEmu")->click();
        ASSERT_TRUE(waitFor([&] { return listed(settings.findChild<QListWidget*>("lstEmu")); }));
        expectMarkupShownAsText(&settings, "emulator cards");
        settings.findChild<QAbstractButton*>("btnModule")->click();
        ASSERT_TRUE(waitFor([&] { return listed(settings.findChild<QListWidget*>("lstModule")); }));
        expectMarkupShownAsText(&settings, "module cards");
    }

    // The contact dialog asks for its contacts once it is up.
    bool contact = false;
    onModalOfClass("ContactUsDialog", [&contact](QWidget* dialog) {
        contact = true;
        EXPECT_TRUE(waitFor([dialog] { return !dialog->findChild<QLabel*>("lblEmail")->text().isEmpty(); }));
        expectMarkupShownAsText(dialog, "contact");
        dialog->close();
    });
    click("tbAvatar");
    ASSERT_TRUE(waitFor([&] { return find(window.get(), "btnContactUs")->isVisible(); }));
    click("btnContactUs");
    EXPECT_TRUE(contact);

    // A failing search (a new one: answers are kept a while) shows the service's own
    // message in a toast.
    misbehave({{"hostile_names", true}, {"status", 0}, {"msg", "<b>Hostile</b><img src=\"file:///etc/passwd\">"}});
    click("btnClassify");
    find<QLineEdit>(window.get(), "edtKeyword")->setText(QStringLiteral("contra"));
    click("btnSearch");
    QWidget* toast = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* candidate : window->findChildren<QWidget*>("QtToast")) {
            if (candidate->property("text").toString().contains(QStringLiteral("Hostile")))
                toast = candidate;
        }
        return toast != nullptr;
    }));
    expectMarkupShownAsText(toast, "toast");
}

} // namespace
