/*
 * Drives GamepadTestDialog with a virtual pad and checks that the dialog mirrors it. Each fixture
 * creates the pad first and waits until pad slot 0 answers a state query. Only then does it build
 * and show the dialog, so the dialog finds a connected pad when it starts. Button and trigger
 * checks compare a label's pixmap with a picture from the registered theme resource, and stick
 * checks compare label positions with their rest positions. Rumble is read back from the virtual
 * pad, and the tutorial button is checked by routing http and https URLs to a catcher object
 * instead of the desktop.
 */
#include "virtual_pad.h"

#include "support/wait.h"

#include "ui/gamepadtest/GamepadTestDialog.h"
#include "utils/web/BaseUrls.h"

#include <gamepad/gamepad.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QResource>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

// Receives the URLs that QDesktopServices would otherwise hand to the desktop; the tutorial test
// registers it for http and https and reads its list afterwards.
class TutorialCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL opened while the catcher was registered, in call order.
    QList<QUrl> opened;

public slots:
    // Declared as a slot because setUrlHandler invokes the handler by its method name.
    void open(const QUrl& url) { opened.append(url); }
};

namespace {

class GamepadTestDialogTest : public ::testing::Test {
protected:
    // Registers the theme bundle that sits next to the test binary once for the whole suite, so
    // the :/gamepad/ pictures that shows() loads can be found; without it shows() gets a null
    // image and answers false.
    static void SetUpTestSuite()
    {
        QResource::registerResource(QCoreApplication::applicationDirPath() + "/theme/ov_night.rcc");
    }

    void SetUp() override
    {
        pad = std::make_unique<testsupport::VirtualPad>();
        gamepad::PadState state;
        // The dialog is built only after slot 0 reports a state, so it sees the pad when it is
        // constructed; the ASSERT ends SetUp, and with it the test, if the pad never appears.
        ASSERT_TRUE(testsupport::waitFor([&state] { return gamepad::getState(0, &state); }));
        dialog = std::make_unique<GamepadTestDialog>(nullptr);
        dialog->show();
    }

    QLabel* label(const char* name) const { return dialog->findChild<QLabel*>(name); }

    // Whether the label shows the pad picture of that name.
    bool shows(const char* name, const QString& picture) const
    {
        const QImage expected = QPixmap(QStringLiteral(":/gamepad/%1.png").arg(picture)).toImage();
        // A picture that failed to load never counts as a match, so a missing resource fails the
        // check instead of matching an empty pixmap.
        return !expected.isNull() && label(name)->pixmap().toImage() == expected;
    }

        std::unique_ptr<testsupport::VirtualPad> pad;
    std::unique_ptr<GamepadTestDialog> dialog;
};

// Only the first pad slot is enabled and selected, matching the single virtual pad.
TEST_F(GamepadTestDialogTest, FollowsThePadsButtons)
{
    EXPECT_TRUE(dialog->findChild<QPushButton*>("btnGamepad1")->isEnabled());
    EXPECT_TRUE(dialog->findChild<QPushButton*>("btnGamepad1")->isChecked());
    EXPECT_FALSE(dialog->findChild<QPushButton*>("btnGamepad2")->isEnabled());

    pad->setButton(SDL_CONTROLLER_BUTTON_A, true);
    pad->setButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    // A face button changes its picture while a d-pad direction shows its label; waitFor retries
    // until both hold because the dialog's update does not happen inside setButton.
    EXPECT_TRUE(testsupport::waitFor([this] { return shows("lblAPressed", "abxy_pressed") && label("lblUpPressed")->isVisible(); }));
    EXPECT_TRUE(shows("lblUpPressed", "up_pressed"));
    // A button that was not pressed keeps its resting picture.
    EXPECT_TRUE(shows("lblBPressed", "abxy"));

    pad->setButton(SDL_CONTROLLER_BUTTON_A, false);
    pad->setButton(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    EXPECT_TRUE(testsupport::waitFor([this] { return shows("lblAPressed", "abxy") && !label("lblUpPressed")->isVisible(); }));
}

TEST_F(GamepadTestDialogTest, MovesTheSticksAndLightsTheTriggers)
{
    QLabel* left = label("lblThumbLPressed");
    QLabel* right = label("lblThumbRPressed");
    const QPoint leftRest = left->pos();
    const QPoint rightRest = right->pos();

    // Full deflection: left stick to the right and up, right stick to the left, left trigger fully
    // in.
    pad->setAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pad->setAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768); // up
    pad->setAxis(SDL_CONTROLLER_AXIS_RIGHTX, -32768);
    pad->setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    // The expected offsets are the dialog's displacement for full deflection; the left label's
    // position is printed when the wait times out.
    EXPECT_TRUE(testsupport::waitFor([&] { return left->pos() == leftRest + QPoint(9, -9) && right->x() == rightRest.x() - 10; }))
        << left->pos().x() << "," << left->pos().y();
    EXPECT_TRUE(testsupport::waitFor([this] { return shows("lblLTPressed", "ls_pressed"); }));
    // The right trigger was not moved, so its label keeps the resting picture.
    EXPECT_TRUE(shows("lblRTPressed", "rs"));

    pad->setAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    pad->setAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    // Centring the stick returns the label exactly to its rest position.
    EXPECT_TRUE(testsupport::waitFor([&] { return left->pos() == leftRest; }));
}

TEST_F(GamepadTestDialogTest, TheTriggersDriveTheRumbleUntilTheDialogCloses)
{
    // The rumble checks below rely on the vibration test being on from the start.
    ASSERT_TRUE(dialog->findChild<QCheckBox*>("chkVibrationTest")->isChecked());
    pad->setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    // Only the right trigger is pressed, so only the second rumble value is expected to be
    // non-zero.
    EXPECT_TRUE(testsupport::waitFor([this] { return pad->rumble() == std::make_pair<Uint16, Uint16>(0, 65280); }))
        << pad->rumble().first << "," << pad->rumble().second;

    // Destroying the dialog must stop the rumble that its trigger input started.
    dialog.reset();
    EXPECT_TRUE(testsupport::waitFor([this] { return pad->rumble() == std::make_pair<Uint16, Uint16>(0, 0); }));
}

// The connection tutorial is a page of the help host, wherever the web service is.
TEST_F(GamepadTestDialogTest, TheTutorialOpensOnTheHelpHost)
{
    TutorialCatcher catcher;
    for (const char* scheme : {"http", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    // The service base URL points at an unreachable host during the click, so a tutorial URL built
    // from it would not match. The saved value is restored before any check, so a failure cannot
    // leak the bad URL into later tests.
    const std::string service = serviceBaseUrl;
    serviceBaseUrl = "http://service.invalid:1";

    dialog->findChild<QPushButton*>("btnTutorial")->click();

    serviceBaseUrl = service;
    // The handlers are removed before the check so the local catcher is not left registered after
    // it is destroyed.
    for (const char* scheme : {"http", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    // Exactly one URL was opened, and it lies on the help host.
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(QStringLiteral(ORVANE_HELP_URL "/content/7_1066_zh.html"))});
}

} // namespace

#include "gamepad_test_dialog_test.moc"
