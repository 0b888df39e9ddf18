/*
 * Drives the update dialog and the update check against the local demo service. UpdateTest starts
 * the service once the core is set up, and offer builds a 1.1.0 update record with a chosen
 * download address. The tests follow a download through the download manager to the installer
 * start and the program quitting. They also check that a failed start keeps the dialog open, that
 * the notes render without markup or local pictures, that the skip box writes the setting, and
 * when needUpdate shows the dialog, skips it or toasts an error.
 */
#include "../modal.h"
#include "../toast_count.h"

#include "support/app_fixture.h"
#include "support/wait.h"
#include "ui/common/ProgressButton.h"
#include "ui/update/UpdateDialog.h"
#include "utils/Config.h"
#include "utils/DownloadMgr.h"
#include "utils/OvUtil.h"
#include "utils/web/BaseUrls.h"

#include <helmkit/strings.h>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QImage>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* kInstallerPath = "/files/update/OrvaneSetup-1.1.0.run";

class UpdateTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The service starts after AppTest::SetUp, so the core and its data directory already
        // exist.
        startDemoService();
    }

    // An http address on the TLS listener's port: only the rewrite to https reaches it.
    std::string plainAddressOnTls(const std::string& path = "") const
    {
        return "http://" + demo->httpsBase.substr(std::string("https://").size()) + path;
    }

    apifox::UpdateInfo offer(const std::string& downloadUrl) const
    {
        apifox::UpdateInfo info;
        info.version = "1.1.0";
        info.description = "# Orvane 1.1.0\n\n- **new** installer";
        info.downloadurl = downloadUrl;
        return info;
    }

    static bool waitForFile(const fs::path& path)
    {
        return testsupport::waitFor([&path] { return fs::exists(path); });
    }
};

TEST_F(UpdateTest, FetchesTheInstallerOverHttpsStartsItAndQuits)
{
    UpdateDialog dialog(offer(plainAddressOnTls(kInstallerPath)), nullptr);
    dialog.show();
    auto* ok = dialog.findChild<ProgressButton*>("btnOk");
    ASSERT_NE(ok, nullptr);

    // The loop stands in for the application's run; a quit of the application ends it with 0,
    // while the 30 s timer ends it with 99 so a hang fails instead of blocking.
    QEventLoop program;
    // The click is queued until the loop runs, so the download starts while the loop is already
    // active.
    QTimer::singleShot(0, ok, &QAbstractButton::click);
    QTimer::singleShot(30000, &program, [&program] { program.exit(99); });
    EXPECT_EQ(program.exec(), 0) << "the program did not quit after the download";

    const auto task = OvUtil::downloadMgr->findTaskByItemId(1);
    ASSERT_NE(task, nullptr);
    // The button keeps the id of the task it started in its TASK_ID property.
    EXPECT_EQ(ok->property("TASK_ID").toInt(), task->id);
    EXPECT_EQ(task->name, L"奥凡模拟器v1.1.0");
    // The stored address is the https form of the http address offered, which shows the rewrite
    // took place before the download.
    EXPECT_EQ(helmkit::wideToUtf8(task->items.front()->urls.front().url),
              demo->httpsBase + kInstallerPath);
    // This log is the test's sign that the fetched installer ran; the file itself must also be in
    // the temp directory.
    EXPECT_TRUE(waitForFile(tmpDir() / "standin-update.log")) << "the installer did not run";
    EXPECT_TRUE(fs::exists(tmpDir() / "OrvaneSetup-1.1.0.run"));
}

TEST_F(UpdateTest, StaysOpenWithAnErrorWhenTheInstallerCannotStart)
{
    UpdateDialog dialog(offer(demo->httpsBase + "/files/update/missing.run"), nullptr);
    dialog.show();
    auto* ok = dialog.findChild<ProgressButton*>("btnOk");
    // This download address does not exist on the service, so the task starts but cannot produce
    // an installer.
    ok->click();
    const int taskId = ok->property("TASK_ID").toInt();
    ASSERT_GT(taskId, 0);
    // taskId() returning to 0 marks the end of the download, whatever its outcome.
    ASSERT_TRUE(testsupport::waitFor([ok] { return ok->taskId() == 0; })) << "the download did not end";

    // A FINISHED status is sent by hand with a save path where no file exists, so the dialog tries
    // to start an installer that is not there.
    DownloadInfo finished;
    finished.id = taskId;
    finished.status = FINISHED;
    finished.savePath = helmkit::utf8ToWide((tmpDir() / "missing.run").string());
    emit OvUtil::downloadMgr->taskStatusChanged(finished);

    QEventLoop program;
    // After 300 ms the timer ends the loop with 5; getting 5 back means nothing quit the
    // application in that time.
    QTimer::singleShot(300, &program, [&program] { program.exit(5); });
    EXPECT_EQ(program.exec(), 5) << "the program quit without a running installer";
    EXPECT_TRUE(dialog.isVisible());
    // One toast carries the start error, and the matching log line is checked below.
    EXPECT_EQ(uitest::toastCount(dialog), 1);
    EXPECT_NE(logText().find("start installer fail."), std::string::npos);
}

// The notes come from the update host: their Markdown is rendered, but markup in
// them shows as text and a picture is never read from a local file.
TEST_F(UpdateTest, NotesRenderMarkdownButNeitherMarkupNorLocalPictures)
{
    const QString picture = QString::fromStdString((home() / "private.png").string());
    QImage pixels(8, 8, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    ASSERT_TRUE(pixels.save(picture, "PNG"));
    const QUrl local = QUrl::fromLocalFile(picture);

    apifox::UpdateInfo info = offer(demo->httpsBase + kInstallerPath);
    // The notes carry Markdown, an inline HTML tag and a picture link to the local file written
    // above.
    info.description = "# Orvane 1.1.0\n\n- **new** <b>installer</b>\n\n![shot](" + local.toString().toStdString() + ")\n";
    UpdateDialog dialog(info, nullptr);
    dialog.show();
    QApplication::processEvents();

    const QTextDocument* notes = dialog.findChild<QTextEdit*>("edtContent")->document();
    // The leading # is gone, so the heading was rendered as Markdown.
    EXPECT_TRUE(notes->toPlainText().startsWith("Orvane 1.1.0\n")) << notes->toPlainText().toStdString();
    // The ** markers are gone but the <b> tags stay as literal text.
    EXPECT_TRUE(notes->toPlainText().contains("new <b>installer</b>")) << notes->toPlainText().toStdString();
    // The document holds no image for the local address, so the file was never loaded.
    EXPECT_TRUE(notes->resource(QTextDocument::ImageResource, local).isNull());
}

TEST_F(UpdateTest, TheSkipBoxWritesTheSkippedVersionEachTime)
{
    UpdateDialog dialog(offer(demo->httpsBase + kInstallerPath), nullptr);
    auto* skip = dialog.findChild<QCheckBox*>("cbSkipVersion");
    ASSERT_FALSE(skip->isChecked());

    skip->click();
    // A new Config reads the file from disk, so each click must have written it; the second click
    // writes an empty skip value.
    EXPECT_EQ(Config(OvUtil::configPath).SkipVersion, L"1.1.0");
    skip->click();
    EXPECT_EQ(Config(OvUtil::configPath).SkipVersion, L"");
}

// The English texts are longer than the Chinese ones: the dialog grows to fit the skip
// box's label instead of cutting it.
TEST_F(UpdateTest, TheSkipBoxLabelFitsInEnglish)
{
    ASSERT_TRUE(OvUtil::applyTheme());
    QTranslator english;
    // Loaded from the program's resources; the theme is applied first so the dialog is laid out
    // with its real fonts.
    ASSERT_TRUE(english.load(":/i18n/ov_en.qm"));
    QCoreApplication::installTranslator(&english);
    UpdateDialog dialog(offer(demo->httpsBase + kInstallerPath), nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Removing the translator once the window is shown leaves the texts already set unchanged.
    QCoreApplication::removeTranslator(&english);

    const auto* skip = dialog.findChild<QCheckBox*>("cbSkipVersion");
    EXPECT_EQ(skip->text(), "Don't remind me of this version");
    // The box is at least as wide as its size hint, so the label is shown in full.
    EXPECT_GE(skip->width(), skip->sizeHint().width());
}

// One check run: whether the user asked for it, the version stored as skipped, and whether the
// dialog should appear.
struct CheckCase {
    const char* name;
    bool manual;
    const wchar_t* skipVersion;
    bool dialogShown;
};

class UpdateCheck : public UpdateTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(UpdateCheck, OffersTheNewerVersionUnlessSkipped)
{
    const CheckCase& c = GetParam();
    OvUtil::config->SkipVersion = c.skipVersion;
    // The check goes to the TLS port over plain http, so the answer arrives only if the address is
    // rewritten to https.
    updateBaseUrl = plainAddressOnTls();
    QWidget parent;
    bool shown = false;
    // The request waits in a loop of its own before the dialog runs.
    onModalOfClass("UpdateDialog", [&shown](QWidget* dialog) {
        shown = true;
        static_cast<UpdateDialog*>(dialog)->reject();
    });

    // needUpdate returns false in each case here, whether the dialog is rejected or never shown.
    EXPECT_FALSE(OvUtil::needUpdate(c.manual, &parent));

    EXPECT_EQ(shown, c.dialogShown);
    EXPECT_EQ(uitest::toastCount(parent), 0);
    // The skip line appears in the log exactly in the cases where the dialog stays hidden.
    EXPECT_EQ(logText().find("skip check update. version 1.1.0") != std::string::npos, !c.dialogShown);
}

// A manual check shows the dialog even for the skipped version, and skipping a different version
// does not hide 1.1.0.
INSTANTIATE_TEST_SUITE_P(Checks, UpdateCheck,
                         ::testing::Values(CheckCase{"automatic", false, L"", true},
                                           CheckCase{"automatic_skipped", false, L"1.1.0", false},
                                           CheckCase{"manual_skipped", true, L"1.1.0", true},
                                           CheckCase{"automatic_other_skipped", false, L"1.0.9", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateTest, AFailedCheckShowsAnErrorInEveryRun)
{
    QWidget parent;
    // Both addresses fail: one uses an ftp scheme on port 1, the other a path the service does not
    // serve.
    for (const std::string& base : {std::string("ftp://127.0.0.1:1"), demo->base + "/nowhere"}) {
        updateBaseUrl = base;
        for (const bool manual : {false, true})
            EXPECT_FALSE(OvUtil::needUpdate(manual, &parent)) << base;
    }
    // Two addresses times two modes gives 4 toasts, so a failure is reported on automatic checks
    // as well as manual ones.
    EXPECT_EQ(uitest::toastCount(parent), 4);
}

} // namespace
