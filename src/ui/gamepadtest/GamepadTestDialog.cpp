/*
 * Shows a live gamepad test. A polling thread reads the chosen pad and, when its controls differ
 * from the last state seen, stores that state in a process-wide variable and emits buttonPress.
 * The GUI thread then redraws the pad picture from the stored state and, with the vibration box
 * checked, drives the motors. The pad buttons choose which user the thread reads, and a change in
 * the pad count enables only the pads that answer.
 */
#include "ui/gamepadtest/GamepadTestDialog.h"

#include "utils/AppUtil2.h"
#include "utils/OvUtil.h"
#include "utils/ovtasks.h"

#include "ui_GamepadTestDialog.h"

#include <gamepad/gamepad.h>
#include <helmkit/timeutil.h>

#include <QButtonGroup>
#include <QUrl>

#include <mutex>

namespace {

// The last pad state seen, kept for the life of the process so that a dialog opened
// later first shows it.
gamepad::PadState lastPadState;
// Guards lastPadState, which the polling thread writes and the GUI thread reads and clears.
std::mutex lastPadStateMutex;

gamepad::PadState lastState()
{
    std::lock_guard lock(lastPadStateMutex);
    return lastPadState;
}

// Only buttons, triggers and sticks are compared, the fields the dialog draws; equal states emit
// nothing.
bool sameControls(const gamepad::PadState& a, const gamepad::PadState& b)
{
    return a.buttons == b.buttons && a.leftTrigger == b.leftTrigger && a.rightTrigger == b.rightTrigger
           && a.thumbLX == b.thumbLX && a.thumbLY == b.thumbLY && a.thumbRX == b.thumbRX && a.thumbRY == b.thumbRY;
}

QPixmap padPicture(const QString& name)
{
    return QPixmap(QStringLiteral(":/gamepad/%1.png").arg(name));
}

// A stick's offset in pixels: -10 to +9 for the axis range, truncated towards zero.
int stickOffset(int axis)
{
    return axis * 10 / 32768;
}

// A trigger reading of 101 or more shows the pressed picture.
constexpr int kTriggerPressed = 101;

} // namespace

GamepadTestDialog::GamepadTestDialog(QWidget* parent) : BaseDialog(parent), ui(new Ui::GamepadTestDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("手柄测试"));
    initTitleBar(ui->wigTitleBar);

    // The four pad buttons leave the form's group and join this one with ids 0 to 3, so a button's
    // id is the user index the polling thread reads.
    padGroup = new QButtonGroup(this);
    padGroup->setExclusive(true);
    int id = 0;
    for (QPushButton* button : {ui->btnGamepad1, ui->btnGamepad2, ui->btnGamepad3, ui->btnGamepad4}) {
        ui->buttonGroup->removeButton(button);
        padGroup->addButton(button, id++);
    }
    // The stick pictures' rest positions, taken before any move, are what the stick offsets are
    // added to.
    leftThumbOrigin = ui->lblThumbLPressed->pos();
    rightThumbOrigin = ui->lblThumbRPressed->pos();
    onGamepadsChanged(OvUtil::tasks ? OvUtil::tasks->gamepadCount.load() : 0);
    // Draws the state a previous dialog left in lastPadState before any new reading arrives.
    onButtonPressed();
    ui->verticalLayout_2->setAlignment(ui->btnTutorial, Qt::AlignRight);

    // buttonPress is emitted on the polling thread, so this connection delivers it queued on the
    // GUI thread.
    connect(this, &GamepadTestDialog::buttonPress, this, &GamepadTestDialog::onButtonPressed);
    connect(padGroup, &QButtonGroup::idClicked, this, &GamepadTestDialog::onIdClicked);
    if (OvUtil::tasks)
        connect(OvUtil::tasks, &OvTasks::gamepadsChanged, this, &GamepadTestDialog::onGamepadsChanged);
    poller = std::thread(&GamepadTestDialog::pollThread, this);
}

GamepadTestDialog::~GamepadTestDialog()
{
    // The thread is joined before ui is deleted, and only then are the motors of every user
    // stopped.
    stopFlag = true;
    if (poller.joinable())
        poller.join();
    stopMotors();
    delete ui;
}

void GamepadTestDialog::retranslate()
{
    ui->retranslateUi(this);
}

void GamepadTestDialog::stopMotors()
{
    for (int user = 0; user < gamepad::kMaxUsers; ++user)
        gamepad::setVibration(user, 0, 0);
}

void GamepadTestDialog::pollThread()
{
    while (!stopFlag) {
        gamepad::PadState state;
        // A pad that does not answer leaves the stored state as it was and emits nothing.
        if (gamepad::getState(padIndex, &state)) {
            bool changed = false;
            {
                std::lock_guard lock(lastPadStateMutex);
                if (!sameControls(state, lastPadState)) {
                    lastPadState = state;
                    changed = true;
                }
            }
            // Emitted outside the lock, so the GUI thread's lastState is not held up.
            if (changed)
                emit buttonPress();
        }
        helmkit::sleepMs(10);
    }
}

void GamepadTestDialog::onButtonPressed()
{
    struct ButtonImage {
        QLabel* label;
        int mask;
        QString normal;
        QString pressed;
    };
    const gamepad::PadState state = lastState();
    const ButtonImage buttons[] = {
        {ui->lblLeftPressed, gamepad::DPAD_LEFT, {}, "left_pressed"},
        {ui->lblUpPressed, gamepad::DPAD_UP, {}, "up_pressed"},
        {ui->lblRightPressed, gamepad::DPAD_RIGHT, {}, "right_pressed"},
        {ui->lblDownPressed, gamepad::DPAD_DOWN, {}, "down_pressed"},
        {ui->lblAPressed, gamepad::A, "abxy", "abxy_pressed"},
        {ui->lblBPressed, gamepad::B, "abxy", "abxy_pressed"},
        {ui->lblXPressed, gamepad::X, "abxy", "abxy_pressed"},
        {ui->lblYPressed, gamepad::Y, "abxy", "abxy_pressed"},
        {ui->lblStartPressed, gamepad::START, "sb", "sb_pressed"},
        {ui->lblBackPressed, gamepad::BACK, "sb", "sb_pressed"},
        {ui->lblLBPressed, gamepad::LEFT_SHOULDER, "lb", "lb_pressed"},
        {ui->lblRBPressed, gamepad::RIGHT_SHOULDER, "rb", "rb_pressed"},
        {ui->lblThumbLPressed, gamepad::LEFT_THUMB, "thumb", "thumb_press"},
        {ui->lblThumbRPressed, gamepad::RIGHT_THUMB, "thumb", "thumb_press"},
    };
    for (const ButtonImage& button : buttons) {
        // An empty picture name hides the label, so the d-pad pictures appear only while their
        // direction is pressed.
        const QString& name = (state.buttons & button.mask) ? button.pressed : button.normal;
        button.label->setVisible(!name.isEmpty());
        if (!name.isEmpty())
            button.label->setPixmap(padPicture(name));
    }
    // The triggers reuse the table, with their reading in place of the mask.
    const ButtonImage triggers[] = {
        {ui->lblLTPressed, state.leftTrigger, "ls", "ls_pressed"},
        {ui->lblRTPressed, state.rightTrigger, "rs", "rs_pressed"},
    };
    for (const ButtonImage& trigger : triggers)
        trigger.label->setPixmap(padPicture(trigger.mask >= kTriggerPressed ? trigger.pressed : trigger.normal));

    // Example: a thumbLX of 16384 gives 16384*10/32768 = 5, five pixels right; Y is subtracted, so
    // a positive thumb Y moves the picture up.
    ui->lblThumbLPressed->move(leftThumbOrigin.x() + stickOffset(state.thumbLX),
                               leftThumbOrigin.y() - stickOffset(state.thumbLY));
    ui->lblThumbRPressed->move(rightThumbOrigin.x() + stickOffset(state.thumbRX),
                               rightThumbOrigin.y() - stickOffset(state.thumbRY));

    if (!ui->chkVibrationTest->isChecked())
        return;
    for (int user = 0; user < gamepad::kMaxUsers; ++user) {
        const bool chosen = user == padIndex;
        // The chosen pad gets its trigger readings times 256 (a reading of 100 sends 25600); every
        // other user gets 0.
        gamepad::setVibration(user, chosen ? state.leftTrigger * 256 : 0, chosen ? state.rightTrigger * 256 : 0);
    }
}

void GamepadTestDialog::onGamepadsChanged(int num)
{
    ui->lblGamepadNumber->setText(QString::number(num));
    for (int user = 0; user < gamepad::kMaxUsers; ++user) {
        gamepad::PadState state;
        padGroup->button(user)->setEnabled(gamepad::getState(user, &state));
    }
    // If the chosen pad no longer answers, user 0 is chosen and the stored state is cleared, so
    // the picture stops showing the old pad's controls.
    if (!padGroup->button(padIndex)->isEnabled()) {
        padIndex = 0;
        std::lock_guard lock(lastPadStateMutex);
        lastPadState = {};
    }
    padGroup->button(padIndex)->setChecked(true);
}

void GamepadTestDialog::onIdClicked(int id)
{
    // The polling thread picks up the new index on its next pass.
    padIndex = id;
}

void GamepadTestDialog::on_btnTutorial_clicked()
{
    AppUtil2::openWebPage(QUrl(QStringLiteral(ORVANE_HELP_URL "/content/7_1066_zh.html")), this);
}
