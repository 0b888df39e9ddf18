// The order Tab goes through every dialog: as the dialog reads, from its title bar's
// buttons down through its contents to its answer buttons, left to right in a row.

#include "modal.h"
#include "tab_walk.h"

#include "support/app_fixture.h"

#include "db/Game.h"
#include "utils/web/apifox/DownloadUrl.h"

#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/ContactUsDialog.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/dialogs/MessageBox2.h"
#include "ui/dialogs/PictureDialog.h"
#include "ui/dialogs/QrDialog.h"
#include "ui/dialogs/TipDialog.h"
#include "ui/feedback/FeedbackDialog.h"
#include "ui/gameinfo/GameInfoDialog.h"
#include "ui/gamepadtest/GamepadTestDialog.h"
#include "ui/setting/SettingDialog.h"
#include "ui/source/SourceDialog.h"
#include "ui/update/UpdateDialog.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using Check = std::function<void(QWidget* dialog)>;

// One dialog to test: name becomes the test name's suffix and is printed on failure, open builds
// the dialog and runs the check on it, and stops is the expected Tab sequence as space-separated
// object names.
struct OrderCase {
    const char* name;
    std::function<void(const Check& check)> open; // shows the dialog and checks it
    // A name may appear twice, as btnClose does in the Tip case, when two stops carry the same
    // object name.
    const char* stops; // object names, from the title bar's close button round
};

// Lets GoogleTest print a case by its name rather than dumping the struct's bytes.
void PrintTo(const OrderCase& c, std::ostream* out)
{
    *out << c.name;
}

// Takes ownership: the dialog is shown so that the check can activate it, and it is deleted when
// this returns, right after the check.
void shown(std::unique_ptr<QWidget> dialog, const Check& check)
{
    dialog->show();
    check(dialog.get());
}

// The modal dialog that `ask` opens, checked and closed.
void asked(const Check& check, const std::function<void()>& ask)
{
    // Registered before ask runs, because ask does not return while its dialog is open; the
    // handler does the check and then closes the dialog.
    onModal([check](QWidget* dialog) {
        check(dialog);
        // Closing ends the dialog, so ask returns; the answer it gives back is not used.
        dialog->close();
    });
    ask();
}

const OrderCase kDialogs[] = {
    {"Question", [](const Check& check) {
         asked(check, [] { MessageBox2::confirm(nullptr, QStringLiteral("Delete the game?")); });
     }, "btnClose btnOk btnCancel"},
    {"InputText", [](const Check& check) {
         asked(check, [] { InputDialog::getText(nullptr, QStringLiteral("Rename"), QStringLiteral("Name"), QLineEdit::Normal, QStringLiteral("Contra")); });
     }, "btnClose edtText btnOk btnCancel"},
    {"InputList", [](const Check& check) {
         // Built by hand so that setItems can fill it, which puts lstItems, not edtText, at the
         // second stop.
         auto dialog = std::make_unique<InputDialog>(QStringLiteral("Choose"), nullptr);
         dialog->setText(QStringLiteral("Platform"));
         dialog->setItems({QStringLiteral("FC"), QStringLiteral("GBA")});
         shown(std::move(dialog), check);
     }, "btnClose lstItems btnOk btnCancel"},
    {"Tip", [](const Check& check) { shown(std::make_unique<TipDialog>(nullptr, QStringLiteral("Tip")), check); },
     "btnClose cbNoTip btnClose"},
    {"About", [](const Check& check) { shown(std::make_unique<AboutDialog>(nullptr), check); }, "btnClose btnClose"},
    {"Contact", [](const Check& check) {
         shown(std::make_unique<ContactUsDialog>(
                   apifox::ContactUs{"help@example.com", "12345", "67890", "https://example.com"}, nullptr),
               check);
     }, "btnClose btnWebSite tbCopyQQGroup tbCopyQQ tbCopyEmail btnClose"},
    {"Qr", [](const Check& check) { shown(std::make_unique<QrDialog>(nullptr), check); }, "btnClose"},
    {"Picture", [](const Check& check) {
         QPixmap picture(300, 200);
         picture.fill(Qt::darkCyan);
         const QList<BannerItem> pictures{BannerItem{picture, {}, {}, {}}, BannerItem{picture, {}, {}, {}}};
         shown(std::make_unique<PictureDialog>(QStringLiteral("Shots"), pictures, 0, nullptr), check);
     }, "btnClose wigBanner"},
    {"Feedback", [](const Check& check) { shown(std::make_unique<FeedbackDialog>(nullptr), check); },
     "btnClose edtDesc updater edtPhone edtQQ btnOk btnCancel"},
    {"GameInfo", [](const Check& check) { shown(std::make_unique<GameInfoDialog>(apifox::Game{}, nullptr), check); },
     "btnClose edtDesc"},
    {"GamepadTest", [](const Check& check) { shown(std::make_unique<GamepadTestDialog>(nullptr), check); },
     "btnClose chkVibrationTest btnTutorial"},
    {"Settings", [](const Check& check) { shown(std::make_unique<SettingDialog>(nullptr), check); },
     "btnClose btnRoutine chkStartup rbExitApp rbAuto rbCN btnPathChange btnPathOpen rbUpdateStartup btnUpdate "
     "rbThemeLight"},
    {"Source", [](const Check& check) {
         shown(std::make_unique<SourceDialog>(apifox::DownloadUrl{}, db::Game{}, nullptr), check);
     }, "btnClose btnStatement btnOk btnCancel"},
    {"Update", [](const Check& check) { shown(std::make_unique<UpdateDialog>(apifox::UpdateInfo{}, nullptr), check); },
     "btnClose cbSkipVersion btnOk btnCancel"},
};

// Each instance gets one OrderCase from kDialogs through GetParam().
class TabOrder : public testsupport::AppTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(TabOrder, FollowsHowTheDialogReads)
{
    GetParam().open([](QWidget* dialog) {
        // Tab presses only move the focus inside the active window, so the walk waits until the
        // dialog is active.
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        // The walk starts from whatever widget the dialog focused first, so the rotation below
        // makes the result independent of that choice.
        std::vector<tabwalk::Stop> stops = tabwalk::walk(dialog);
        // With no stops, min_element would return end and the comparison would say nothing, so the
        // check stops here.
        ASSERT_FALSE(stops.empty());
        // Round from the topmost stop: the title bar's close button.
        const auto top = [dialog](const tabwalk::Stop& stop) { return stop.widget->mapTo(dialog, QPoint(0, 0)).y(); };
        // The topmost stop goes to the front, and on a tie the earliest in Tab order wins. For
        // example, a walk that starts at edtText, giving "edtText btnOk btnCancel btnClose",
        // becomes "btnClose edtText btnOk btnCancel".
        std::rotate(stops.begin(), std::min_element(stops.begin(), stops.end(), [&](const auto& a, const auto& b) {
                        return top(a) < top(b);
                    }), stops.end());
        QStringList names;
        for (const tabwalk::Stop& stop : stops)
            names << stop.widget->objectName();
        // Exact match: a missing stop, an extra stop or a reordered one all fail.
        EXPECT_EQ(names.join(' ').toStdString(), GetParam().stops);
    });
}

// Names each test after its case, for example Dialogs/TabOrder.FollowsHowTheDialogReads/Question.
INSTANTIATE_TEST_SUITE_P(Dialogs, TabOrder, ::testing::ValuesIn(kDialogs),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
