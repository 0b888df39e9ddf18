/*
 * Shows the offered version's notes, records a skipped version and runs the installer download.
 * The OK button builds a download-manager task and stores its id in a property of the button. The
 * manager's status signal, connected in the constructor, is matched against that id; once the task
 * reports FINISHED, the installer is started and the event loop exits with 0. The skip box writes
 * SkipVersion to the shared config and saves it at once.
 */
#include "ui/update/UpdateDialog.h"

#include "ui/common/ProgramEnd.h"
#include "ui/update/UpdateRules.h"
#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/DownloadMgr.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"

#include "ui_UpdateDialog.h"

#include <helmkit/strings.h>
#include <widgetkit/BoundedText.h>

#include <QCoreApplication>
#include <QTextDocument>

namespace {

// Dynamic property on btnOk holding the started task's id; until it is set, toInt() reads it as 0.
const char* const kTaskIdProperty = "TASK_ID";

// The release notes come from the update host: their Markdown is rendered, but raw
// HTML in it stays text, and the document loads no pictures, which a Markdown image
// could otherwise read from any local file.
class NotesDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

} // namespace

UpdateDialog::UpdateDialog(apifox::UpdateInfo info, QWidget* parent)
    : BaseDialog(parent), ui(new Ui::UpdateDialog), info(std::move(info))
{
    ui->setupUi(this);
    setWindowTitle(tr("发现新版本"));
    initTitleBar(ui->wigTitleBar);
    auto* notes = new NotesDocument(ui->edtContent);
    // The notes pass through boundedText and are then parsed as GitHub-flavoured Markdown with
    // HTML turned off.
    notes->setMarkdown(boundedText(QString::fromStdString(this->info.description)),
                       QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub)
                           | QTextDocument::MarkdownNoHTML);
    notes->setUndoRedoEnabled(false);
    ui->edtContent->setDocument(notes);
    // Without a download manager no status signal is connected, and on_btnOk_clicked also returns
    // at once.
    if (OvUtil::downloadMgr)
        connect(OvUtil::downloadMgr, &DownloadMgr::taskStatusChanged, this, &UpdateDialog::onTaskStatusChanged);
}

UpdateDialog::~UpdateDialog()
{
    delete ui;
}

void UpdateDialog::retranslate()
{
    ui->retranslateUi(this);
}

void UpdateDialog::on_btnOk_clicked()
{
    // A nonzero taskId means the button already follows a task, so a second click starts no second
    // download.
    if (ui->btnOk->taskId() != 0 || !OvUtil::downloadMgr)
        return;
    // The installer starts once it has arrived, and the program quits for it.
    if (!ProgramEnd::confirm(this, ProgramEnd::Kind::Quit))
        return;
    // The address is turned into https before use; a non-http address is refused with a toast, and
    // the https form is written back into info.
    const std::string address = httpsAddress(info.downloadurl);
    if (address.empty()) {
        AppUtil2::error(tr("安装程序的下载地址无效"), this);
        return;
    }
    info.downloadurl = address;

    auto item = std::make_shared<tagDownloadTaskItem>();
    item->id = 1;
    item->urls.push_back({helmkit::utf8ToWide(address)});
    // The installer goes to the temp folder under the name installerFileName gives; for example, a
    // path ending in /a/Setup.exe gives Setup.exe.
    item->dir = OvUtil::tmpDir;
    item->fileName = installerFileName(address);
    item->type = INSTALLER;

    auto task = std::make_shared<DownloadTask>();
    // Each task takes the next value of the manager's shared counter. The same id is stored in
    // kTaskIdProperty so status updates can be matched to it.
    task->id = ++OvUtil::downloadMgr->taskIdCounter;
    task->name = QString("%1v%2").arg(tr("奥凡模拟器"), QString::fromStdString(info.version)).toStdWString();
    task->items.push_back(item);

    ui->btnOk->setTarget(0, INSTALLER);
    ui->btnOk->start(task);
    ui->btnOk->setProperty(kTaskIdProperty, static_cast<int>(task->id));
}

void UpdateDialog::onTaskStatusChanged(DownloadInfo info)
{
    // Updates for other tasks and any status other than FINISHED are ignored.
    if (info.id != ui->btnOk->property(kTaskIdProperty).toInt() || info.status != FINISHED)
        return;
    if (!startInstaller(info.savePath)) {
        SPDLOG_ERROR("start installer fail. {}", helmkit::wideToUtf8(info.savePath));
        AppUtil2::error(tr("安装程序启动失败，请稍后重试"), this);
        return;
    }
    SPDLOG_INFO("installer started, quit. {}", helmkit::wideToUtf8(info.savePath));
    // exit(0) ends the application's event loop, so the program quits while the detached installer
    // keeps running.
    QCoreApplication::exit(0);
}

void UpdateDialog::on_cbSkipVersion_clicked()
{
    if (!OvUtil::config)
        return;
    // The change and the save happen under the config mutex. Unchecking clears the skipped
    // version, so later automatic checks offer it again.
    std::lock_guard lock(OvUtil::config->mutex);
    OvUtil::config->SkipVersion =
        ui->cbSkipVersion->isChecked() ? helmkit::utf8ToWide(info.version) : std::wstring();
    OvUtil::config->save();
}
