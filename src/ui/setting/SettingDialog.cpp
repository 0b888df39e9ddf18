/*
 * Runs the settings dialog, whose four pages hold the general settings, the emulator cards, the
 * module cards and the open-source notices. Settings load from the config into the controls on
 * construction. They are written back under the config lock when leaving the general page and on
 * closing; a refused download folder keeps the old one. The install checks run once on a pool job,
 * started 100 ms after opening or on first entering a card page, and their result fills both lists
 * a few cards per event-loop turn. Task changes from the download manager are routed to the card
 * that follows that task.
 */
#include "ui/setting/SettingDialog.h"

#include "db/DbUtil.h"
#include "ui/common/ProgramEnd.h"
#include "ui/dialogs/FileChooser.h"
#include "ui/loading/LoadingWidget2.h"
#include "ui/setting/EmuItemWidget.h"
#include "ui/setting/ModuleItemWidget.h"
#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/DownloadMgr.h"
#include "utils/Handler.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"
#include "utils/moduleutil.h"

#include "ui_SettingDialog.h"

#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/registry.h>
#include <helmkit/strings.h>

#include <widgetkit/RowWidgets.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

namespace {

// The auto-start entry's name, used both to set and to remove it.
const wchar_t* const kAutoStartName = L"Orvane";

// Ends the event loops running now with the restart code, and the main loop too when
// it has not started yet (the dialog may be open before it runs).
void restartProgram()
{
    // exit only ends the loops running now; the queued call reaches a loop started later, the main
    // one included.
    QCoreApplication::exit(OvUtil::kRestartCode);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(OvUtil::kRestartCode); }, Qt::QueuedConnection);
}

// The emulator rows with the installed flag cleared for those whose emulator lacks
// system modules, and the modules with their install status, all from one read of
// the registry. Runs on a pool thread.
SettingDialog::InstallState checkInstalls(std::vector<db::Emulator> emulators, std::vector<apifox::Module> modules)
{
    // One check serves every emulator and module.
    ModuleCheck check;
    for (db::Emulator& row : emulators) {
        const std::vector<apifox::Module> missing = check.missingModules(static_cast<int>(row.emu_type));
        if (missing.empty())
            continue;
        std::vector<std::string> names;
        for (const apifox::Module& module : missing)
            names.push_back(module.name);
        SPDLOG_INFO("[{}] missing component。[{}]", row.name, helmkit::join(names, ","));
        // An emulator missing any module shows as not installed, so its card offers the download.
        row.installed = false;
    }
    for (apifox::Module& module : modules) {
        module.status = static_cast<int64_t>(check.isInstalled(module) ? ModuleStatus::Installed
                                                                       : ModuleStatus::NotInstalled);
    }
    // The statuses are also written into ModuleUtil's shared list, matched by id; ids not found
    // there are skipped.
    std::lock_guard lock(ModuleUtil::mutex);
    for (const apifox::Module& module : modules) {
        if (apifox::Module* entry = ModuleUtil::findModule(module.id))
            entry->status = module.status;
    }
    return {std::move(emulators), std::move(modules)};
}

// The open-source notices in the window's language (1 Chinese, 2 English): the
// components' names and their licences' names stand as they are in both.
QString noticesFile(int lang)
{
    // Any other value, 3 included, gets the Chinese notices.
    return lang == 2 ? QStringLiteral(":/files/license_en.md") : QStringLiteral(":/files/license_zh_CN.md");
}

// A card's row: as high as the card, and as wide as the list (the list widens every row
// to its own width) down to the least width the card takes, so that on a narrow
// screen the cards give way instead of passing the list's right edge.
QSize cardSize(const QWidget* card)
{
    // The minimum width lets the list widen the row; the height is the card's fixed one.
    return {card->minimumSizeHint().width(), card->height()};
}

} // namespace

SettingDialog::SettingDialog(QWidget* parent) : BaseDialog(parent), ui(new Ui::SettingDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("设置"));
    initTitleBar(ui->wigTitleBar);
    loadSettings();
    if (OvUtil::downloadMgr)
        connect(OvUtil::downloadMgr, &DownloadMgr::taskStatusChanged, this, &SettingDialog::onTaskStatusChanged);
    // The check starts on its own after 100 ms so the dialog shows first; checksStarted keeps a
    // later page switch from starting it twice.
    QTimer::singleShot(100, this, &SettingDialog::startInstallChecks);
}

SettingDialog::~SettingDialog()
{
    delete ui;
}

void SettingDialog::retranslate()
{
    ui->retranslateUi(this);
}

void SettingDialog::done(int r)
{
    // Every close, accepted or not, saves the settings.
    saveIni();
    BaseDialog::done(r);
}

void SettingDialog::loadSettings()
{
    ui->btnRoutine->setIcon(QIcon(":/icon/ic_setting2.svg"));
    ui->btnEmu->setIcon(QIcon(":/icon/ic_gamepad.svg"));
    ui->btnModule->setIcon(QIcon(":/icon/ic_module.svg"));
    ui->btnLicense->setIcon(QIcon(":/icon/ic_license.svg"));

    // The ids are the config's values (languages 1 to 3, themes 0 to 2), so a stored number
    // selects its button.
    ui->bgLanguage->setId(ui->rbCN, 1);
    ui->bgLanguage->setId(ui->rbEN, 2);
    ui->bgLanguage->setId(ui->rbTW, 3);
    ui->bgTheme->setId(ui->rbThemeAuto, 0);
    ui->bgTheme->setId(ui->rbThemeLight, 1);
    ui->bgTheme->setId(ui->rbThemeDark, 2);

    // Without a config, the notices fall back to Chinese and the controls keep their defaults.
    int lang = 1;
    if (const Config* config = OvUtil::config) {
        std::lock_guard lock(config->mutex);
        lang = config->Lang;
        ui->chkStartup->setChecked(config->Startup);
        (config->IsTray ? ui->rbTray : ui->rbExitApp)->setChecked(true);
        if (config->ControlMode == CONTROL_GAMEPAD)
            ui->rbGamepad->setChecked(true);
        else if (config->ControlMode == CONTROL_KEYBOARD)
            ui->rbKeyboard->setChecked(true);
        else
            ui->rbAuto->setChecked(true);
        ui->edtPath->setText(QString::fromStdWString(config->RomPath));
        (config->CheckUpdate ? ui->rbUpdateStartup : ui->rbUpdateManual)->setChecked(true);
        // A stored value with no matching id leaves no button checked.
        if (QAbstractButton* language = ui->bgLanguage->button(config->Lang))
            language->setChecked(true);
        if (QAbstractButton* theme = ui->bgTheme->button(config->Theme))
            theme->setChecked(true);
    }
    // The traditional Chinese choice stays hidden, though its id is kept.
    ui->rbTW->hide();

    ui->edtLicense->document()->setDocumentMargin(16);
    QFile license(noticesFile(lang));
    if (license.open(QIODevice::ReadOnly | QIODevice::Text))
        ui->edtLicense->setPlainText(QString::fromUtf8(license.readAll()));

    // Selects the general page through its slot.
    ui->btnRoutine->click();
}

void SettingDialog::saveIni()
{
    Config* config = OvUtil::config;
    if (!config)
        return;
    std::lock_guard lock(config->mutex);
    config->Startup = ui->chkStartup->isChecked();
    config->IsTray = ui->rbTray->isChecked();
    // When neither auto nor gamepad is checked, the mode is keyboard.
    config->ControlMode = ui->rbAuto->isChecked()      ? CONTROL_AUTO
                          : ui->rbGamepad->isChecked() ? CONTROL_GAMEPAD
                                                       : CONTROL_KEYBOARD;
    config->CheckUpdate = ui->rbUpdateStartup->isChecked();
    // The language goes to NextLang, leaving Lang as the running language; -1 means no button is
    // checked and keeps the old value.
    if (ui->bgLanguage->checkedId() != -1)
        config->NextLang = ui->bgLanguage->checkedId();
    if (ui->bgTheme->checkedId() != -1)
        config->Theme = ui->bgTheme->checkedId();
    // Runs under the lock taken above; config->save follows whether or not the folder was taken.
    const bool folderTaken = saveRomPath();
    config->save();
    // A save that refused the download folder leaves the auto-start entry as it was.
    if (folderTaken)
        saveStartup();
}

bool SettingDialog::saveRomPath()
{
    // Called only from saveIni, which has checked the config and holds its lock.
    Config& config = *OvUtil::config;
    const std::wstring previous = config.RomPath;
    const std::wstring candidate = helmkit::toNativeSeparators(ui->edtPath->text().toStdWString());
    const auto refuse = [this, &previous](const QString& reason) {
        ui->edtPath->setText(QString::fromStdWString(previous));
        AppUtil2::error(reason, this);
    };
    // Only a path starting with a slash is taken: games is refused, /home/u/games passes, and an
    // empty field is refused too; after a refusal the field shows the previous path again.
    if (candidate.empty() || candidate.front() != L'/') {
        SPDLOG_ERROR("download folder {} is not an absolute path", helmkit::wideToUtf8(candidate));
        refuse(tr("无效下载路径，请重新设置"));
        return false;
    }
    // The new path is set before the folders are made and put back when that reports a problem, so
    // the config does not keep a folder that failed.
    config.RomPath = candidate;
    if (const QString problem = OvUtil::makeLocalGameDirs(); !problem.isEmpty()) {
        SPDLOG_ERROR("download folder {} cannot be used: {}", helmkit::wideToUtf8(candidate), problem);
        config.RomPath = previous;
        refuse(problem);
        ui->edtPath->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Success hides any earlier problem text.
    showFolderProblem({});
    return true;
}

void SettingDialog::showFolderProblem(const QString& problem)
{
    ui->lblPathProblem->setText(problem);
    ui->lblPathProblem->setVisible(!problem.isEmpty());
    // The dialog grows by the lines the text takes, rather than squeezing it; the first
    // show fits that to the screen.
    layout()->activate();
    // The dialog only grows: a shorter text leaves the height as it is.
    if (const int needed = layout()->totalHeightForWidth(width()); needed > height())
        resize(width(), needed);
}

void SettingDialog::saveStartup()
{
    if (!OvUtil::config->Startup) {
        helmkit::removeAutoStart(kAutoStartName);
        return;
    }
    const std::wstring path = helmkit::modulePath();
    // An empty module path counts as a failure and is only logged.
    if (!path.empty() && helmkit::setAutoStart(kAutoStartName, path))
        SPDLOG_INFO("set startup success");
    else
        SPDLOG_WARN("set startup fail. {}", helmkit::wideToUtf8(path));
}

void SettingDialog::on_btnRoutine_clicked()
{
    ui->stack->setCurrentWidget(ui->pageRoutine);
}

void SettingDialog::on_btnEmu_clicked()
{
    // Leaving the general page writes its choices to the config before the other page's actions
    // run.
    saveIni();
    ui->stack->setCurrentWidget(ui->pageEmu);
}

void SettingDialog::on_btnModule_clicked()
{
    saveIni();
    ui->stack->setCurrentWidget(ui->pageModule);
}

void SettingDialog::on_btnLicense_clicked()
{
    saveIni();
    ui->stack->setCurrentWidget(ui->pageLicense);
}

void SettingDialog::on_btnPathChange_clicked()
{
    // An empty result means the chooser was cancelled, and the field keeps its text.
    const QString folder = FileChooser::folder(this, QString(), ui->edtPath->text());
    if (!folder.isEmpty())
        ui->edtPath->setText(QDir::toNativeSeparators(folder));
}

void SettingDialog::on_btnPathOpen_clicked()
{
    AppUtil2::openFolder(ui->edtPath->text(), this);
}

void SettingDialog::on_btnUpdate_clicked()
{
    OvUtil::needUpdate(true, this);
}

void SettingDialog::on_stack_currentChanged(int index)
{
    // The first visit to either card page starts the checks if the timer has not yet.
    if (index == ui->stack->indexOf(ui->pageEmu) || index == ui->stack->indexOf(ui->pageModule))
        startInstallChecks();
}

void SettingDialog::startInstallChecks()
{
    // Once per dialog: the cards are built from a single check.
    if (checksStarted)
        return;
    checksStarted = true;
    SPDLOG_INFO("init emu");
    std::vector<db::Emulator> rows;
    try {
        // A false result is only logged and keeps the rows read; a throw clears them and shows an
        // error.
        if (!DbUtil::getAll<db::Emulator>(rows))
            SPDLOG_WARN("get all emulator fail");
    } catch (const std::exception& e) {
        SPDLOG_ERROR("read emulators fail. {}", e.what());
        AppUtil2::error(tr("读取模拟器列表失败"), this);
        rows.clear();
    }
    SPDLOG_INFO("init module");
    std::vector<apifox::Module> modules;
    {
        std::lock_guard lock(ModuleUtil::mutex);
        // The module list is copied under its lock, so the pool job works on its own copy.
        modules.assign(ModuleUtil::modules.begin(), ModuleUtil::modules.end());
    }
    emuChecking = LoadingWidget2::show(ui->lstEmu);
    moduleChecking = LoadingWidget2::show(ui->lstModule);
    const QPointer<SettingDialog> self(this);
    // If the dialog closes before the check returns, self is null and the result is dropped on the
    // GUI thread.
    OvUtil::threadPool->start([self, rows = std::move(rows), modules = std::move(modules)]() mutable {
        InstallState state = checkInstalls(std::move(rows), std::move(modules));
        Handler::runInMain([self, state = std::move(state)]() mutable {
            if (self)
                self->showInstallState(std::move(state));
        });
    });
}

void SettingDialog::showInstallState(InstallState state)
{
    // Resetting the two handles takes the loading indicators off the lists.
    emuChecking.reset();
    moduleChecking.reset();
    ui->lstEmu->clear();
    ui->lstModule->clear();
    // The cards are added from this member over several turns; the counters restart at zero.
    cardsToAdd = std::move(state);
    emulatorsAdded = 0;
    modulesAdded = 0;
    addCards();
}

void SettingDialog::addCards()
{
    // About as long as a frame takes.
    constexpr int kCardsPerTurn = 5;
    // Each turn adds up to five cards, modules before emulators. With 3 modules and 9 emulators,
    // turn one adds 3 modules and 2 emulators, turn two adds 5 emulators, and turn three adds the
    // last 2, then ends without scheduling another.
    for (int added = 0; added < kCardsPerTurn; ++added) {
        if (modulesAdded < cardsToAdd.modules.size()) {
            auto* card = new ModuleItemWidget(cardsToAdd.modules[modulesAdded++], this);
            card->setFixedHeight(100);
            auto* item = new QListWidgetItem(ui->lstModule);
            item->setSizeHint(cardSize(card));
            rowwidgets::setRowWidget(ui->lstModule, item, card);
        } else if (emulatorsAdded < cardsToAdd.emulators.size()) {
            const db::Emulator& row = cardsToAdd.emulators[emulatorsAdded++];
            auto* card = new EmuItemWidget(row, this);
            card->setFixedHeight(100);
            auto* item = new QListWidgetItem(ui->lstEmu);
            item->setSizeHint(cardSize(card));
            // The row id is kept on the item so that a finished download can read the row again.
            item->setData(Qt::UserRole, QVariant::fromValue<qint64>(row.id));
            rowwidgets::setRowWidget(ui->lstEmu, item, card);
        } else {
            // Everything has been added: the copies are released and no further turn is scheduled.
            cardsToAdd = InstallState();
            return;
        }
    }
    // A zero timer lets the event loop paint and answer input between turns.
    QTimer::singleShot(0, this, &SettingDialog::addCards);
}

void SettingDialog::onTaskStatusChanged(DownloadInfo info)
{
    for (int i = 0; i < ui->lstEmu->count(); ++i) {
        QListWidgetItem* item = ui->lstEmu->item(i);
        auto* card = qobject_cast<EmuItemWidget*>(ui->lstEmu->itemWidget(item));
        if (!card || card->taskId() != info.id)
            continue;
        // The matching card acts only on the finished status; any other status ends the search.
        if (info.status != FINISHED)
            return;
        try {
            db::Emulator row;
            // The row read again replaces the card's, so the card shows the database's installed
            // flag.
            if (DbUtil::getById<db::Emulator>(item->data(Qt::UserRole).toLongLong(), row))
                card->setEmulator(row);
        } catch (const std::exception& e) {
            SPDLOG_ERROR("read emulator fail. {}", e.what());
            AppUtil2::error(tr("读取模拟器列表失败"), this);
        }
        return;
    }
    for (int i = 0; i < ui->lstModule->count(); ++i) {
        auto* card = qobject_cast<ModuleItemWidget*>(ui->lstModule->itemWidget(ui->lstModule->item(i)));
        if (!card || card->taskId() != info.id)
            continue;
        // The card sets itself to installed through its own slot.
        if (info.status == FINISHED)
            emit card->installFinished();
        return;
    }
}

void SettingDialog::askRestart(const QString& question)
{
    if (!ProgramEnd::confirm(this, ProgramEnd::Kind::Restart, question))
        return;
    // done saves the settings and closes the dialog before the restart.
    done(0);
    restartProgram();
}

void SettingDialog::on_bgLanguage_idClicked(int id)
{
    // Compared with Lang, the running language, since the choice itself is stored in NextLang.
    if (OvUtil::config && id != OvUtil::config->Lang)
        askRestart(tr("更改语言需重新打开软件后才生效，是否立即重新打开？"));
}

void SettingDialog::on_bgTheme_idClicked(int id)
{
    // Compared with the theme the program shows, not with the setting: leaving the
    // general page saves a choice whose restart was declined.
    if (id != OvUtil::themeInUse)
        askRestart(tr("更改主题需重新打开软件后才生效，是否立即重新打开？"));
}
