// The source confirmation: the lines it makes of the service's texts, its answers
// and the disclaimer link.

#include "ui/source/SourceDialog.h"

#include "db/Game.h"
#include "utils/Config.h"
#include "utils/OvUtil.h"
#include "utils/web/apifox/DownloadUrl.h"

#include "modal.h"
#include "support/isolated_home.h"

#include <helmkit/strings.h>

#include <pixmill/ImageLoader.h>
#include <widgetkit/QtElidedLabel.h>

#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

// Receives the URLs that QDesktopServices would open, so a case can see the disclaimer link
// without starting a browser.
class DisclaimerCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL opened, in order.
    QList<QUrl> opened;

public slots:
    // This must stay a slot named open, because the handler is registered by that name.
    void open(const QUrl& url) { opened.append(url); }
};

namespace {

// Builds a service answer carrying only the two texts the dialog turns into lines.
apifox::DownloadUrl answer(const std::string& shareName, const std::string& address)
{
    apifox::DownloadUrl url;
    url.source_data.share_name = shareName;
    url.source_data.address = address;
    return url;
}

// A fixed game. Its size is sent as text and is shown unconverted.
db::Game game()
{
    db::Game g;
    g.id = 1000001;
    g.name = "魂斗罗";
    g.size = "1.50";
    g.icon = "/images/icon/1000001.png";
    return g;
}

// Looks the label up by object name each time it is read.
QString line(const QDialog& dialog, const char* name)
{
    return dialog.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// The dialog asks the image loader for the icon; its cache lives in the test's home.
class SourceDialogTest : public testsupport::IsolatedHome {
protected:
    void SetUp() override
    {
        IsolatedHome::SetUp();
        // Runs after the isolated home is set up, so the loader's cache goes there.
        ImageLoader::init();
    }
};

// The two service texts sent, the sharer and provider lines expected, and a name that titles the
// instance.
struct LineCase {
    const char* name;
    std::string shareName;
    std::string address;
    QString sharer;
    QString provider;
};

class SourceLines : public SourceDialogTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(SourceLines, ShowTheServiceTextsWithoutTheirFrameWords)
{
    const LineCase& c = GetParam();
    SourceDialog dialog(answer(c.shareName, c.address), game(), nullptr);
    EXPECT_EQ(line(dialog, "lblSharer"), c.sharer);
    EXPECT_EQ(line(dialog, "lblSharerUrl"), c.provider);
    EXPECT_EQ(line(dialog, "lblName"), QStringLiteral("魂斗罗"));
    EXPECT_EQ(line(dialog, "lblSize"), QStringLiteral("大小：1.50M"));  // the size as sent, no conversion
}

// The frame words 来自, 的分享 and 来源 are dropped wherever they stand and whitespace is trimmed. For
// example, 小来自明 gives 小明, shown as 来自小明的分享. Empty texts leave only the frame.
INSTANTIATE_TEST_SUITE_P(
    Texts, SourceLines,
    ::testing::Values(
        LineCase{"Bare", "小明", "百度网盘", "来自小明的分享", "本次搜索结果由百度网盘提供"},
        LineCase{"FramedAndPadded", " 来自小明的分享\t\r\n", "来源 百度网盘 ", "来自小明的分享",
                 "本次搜索结果由百度网盘提供"},
        LineCase{"WordsInTheMiddle", "小来自明", "网来源盘", "来自小明的分享", "本次搜索结果由网盘提供"},
        LineCase{"Empty", "", "", "来自的分享", "本次搜索结果由提供"},
        // Service text is shown as it stands, never as markup.
        LineCase{"Markup", "<b>x</b>", "<a href='file:///'>y</a>", "来自<b>x</b>的分享",
                 "本次搜索结果由<a href='file:///'>y</a>提供"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SourceDialogTest, ServiceLinesAreNeverRichText)
{
    // Markup is sent in both texts, yet every label must still be plain text, the game name and
    // size lines included.
    SourceDialog dialog(answer("<b>x</b>", "<i>y</i>"), game(), nullptr);
    for (const char* name : {"lblSharer", "lblSharerUrl", "lblName", "lblSize"})
        EXPECT_EQ(dialog.findChild<QLabel*>(QString::fromLatin1(name))->textFormat(), Qt::PlainText) << name;
}

// The site that provided the result is what the user judges the download by: its line
// shows the whole host, wrapped where the dialog is too narrow for it.
TEST_F(SourceDialogTest, TheProviderLineShowsTheWholeSite)
{
    // A long host with a port, which an eliding label would cut short unless the line wraps.
    SourceDialog dialog(answer("a", "downloads.provider-of-search-results.example.org:8443"), game(), nullptr);
    // Showing the dialog lays it out, so the label has its real width before the check.
    dialog.show();
    auto* provider = dialog.findChild<QtElidedLabel*>(QStringLiteral("lblSharerUrl"));
    ASSERT_NE(provider, nullptr);
    EXPECT_FALSE(provider->isElided()) << provider->width() << " px wide";
}

// The ways a user can close the confirmation.
enum class Answer { Download, Cancel, Close, Escape, Enter, EnterOnCancel };

struct AnswerCase {
    const char* name;
    Answer answer;
    int result;
};

class SourceAnswers : public SourceDialogTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(SourceAnswers, OnlyDownloadAccepts)
{
    const AnswerCase& c = GetParam();
    SourceDialog dialog(answer("a", "b"), game(), nullptr);
    // Registered before exec, because exec blocks until the modal is answered.
    onModal([&c](QWidget* modal) {
        switch (c.answer) {
        case Answer::Download:
            modal->findChild<QPushButton*>("btnOk")->click();
            break;
        case Answer::Cancel:
            modal->findChild<QPushButton*>("btnCancel")->click();
            break;
        case Answer::Close:
            titleBarCloseButton(modal)->click();
            break;
        case Answer::Escape:
            QTest::keyClick(modal, Qt::Key_Escape);
            break;
        case Answer::Enter:
            // Keys go to the focused widget when there is one, as a user's key would.
            QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Return);
            break;
        case Answer::EnterOnCancel:
            // Tab from the default button to "取消": Enter presses the button the user
            // sees focused.
            QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Tab);
            // This assert makes Enter press Cancel, not the default button.
            ASSERT_EQ(modal->focusWidget(), modal->findChild<QPushButton*>("btnCancel"));
            QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
            break;
        }
    });
    EXPECT_EQ(dialog.exec(), c.result);
}

// Only Download, and Enter on the default button, accept. Every other way rejects.
INSTANTIATE_TEST_SUITE_P(Buttons, SourceAnswers,
                         ::testing::Values(AnswerCase{"Download", Answer::Download, QDialog::Accepted},
                                           AnswerCase{"Enter", Answer::Enter, QDialog::Accepted},
                                           AnswerCase{"Cancel", Answer::Cancel, QDialog::Rejected},
                                           AnswerCase{"EnterOnCancel", Answer::EnterOnCancel, QDialog::Rejected},
                                           AnswerCase{"TitleBarClose", Answer::Close, QDialog::Rejected},
                                           AnswerCase{"Escape", Answer::Escape, QDialog::Rejected}),
                         [](const auto& info) { return std::string(info.param.name); });

// Gives the dialog a config in the test home and catches http and https links instead of opening
// them.
class Disclaimer : public SourceDialogTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        SourceDialogTest::SetUp();
        config = std::make_unique<Config>(helmkit::utf8ToWide((home() / "orvane.cfg").string()));
        // The dialog reads the language from the shared config, so the pointer is set to this
        // case's config.
        OvUtil::config = config.get();
        for (const char* scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    }
    void TearDown() override
    {
        for (const char* scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        // Cleared before the fixture frees the config, so no later case sees a pointer to it.
        OvUtil::config = nullptr;
        SourceDialogTest::TearDown();
    }

    std::unique_ptr<Config> config;
    DisclaimerCatcher catcher;
};

TEST_P(Disclaimer, OpensThePageOfTheLanguageOverHttpsAndStaysOpen)
{
    // Lang 2 picks the English page, while 0 and 1 give the default page.
    config->Lang = GetParam();
    SourceDialog dialog(answer("a", "b"), game(), nullptr);
    dialog.show();
    dialog.findChild<QPushButton*>("btnStatement")->click();

    // One click opens exactly one URL.
    ASSERT_EQ(catcher.opened.size(), 1);
    const QUrl opened = catcher.opened.first();
    EXPECT_EQ(opened.scheme(), QStringLiteral("https"));
    EXPECT_EQ(opened.path(), GetParam() == 2 ? QStringLiteral("/m/dutynew_en.html") : QStringLiteral("/m/dutynew.html"));
    // Opening the link leaves the confirmation open.
    EXPECT_TRUE(dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Languages, Disclaimer, ::testing::Values(0, 1, 2));

} // namespace

#include "source_dialog_test.moc"
