#include "../modal.h"
#include "../tab_walk.h"
#include "../toast_count.h"

#include "support/app_fixture.h"
#include "support/resident_peak.h"
#include "support/wait.h"

#include "ui/feedback/FeedbackDialog.h"
#include "utils/OvUtil.h"

#include <hostile/pictures.h>
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

class FeedbackTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startDemoService();
        OvUtil::mainWindow = &mainWindow;
        dialog = std::make_unique<FeedbackDialog>(nullptr);
        dialog->show();
    }
    void TearDown() override
    {
        dialog.reset();
        OvUtil::mainWindow = nullptr;
        AppTest::TearDown();
    }

    // A picture file of its own colour; padded past its pixels to `bytes` when given.
    fs::path picture(const std::string& name, Qt::GlobalColor colour, qint64 bytes = 0) const
    {
        const fs::path path = home() / "pictures" / name;
        fs::create_directories(path.parent_path());
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        image.save(QString::fromStdString(path.string()), "PNG");
        if (bytes > 0)
            fs::resize_file(path, static_cast<uintmax_t>(bytes));
        return path;
    }

    // Chooses the files in the file dialog that a click on the add tile opens, or with a
    // key given, that key once Tab has reached the tile.
    void addImages(const std::vector<fs::path>& files, Qt::Key key = Qt::Key_unknown)
    {
        onModal([files](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(chooser, nullptr);
            QString names;
            for (const fs::path& file : files)
                names += QString("\"%1\" ").arg(QString::fromStdString(file.string()));
            chooser->findChild<QLineEdit*>("fileNameEdit")->setText(names.trimmed());
            QMetaObject::invokeMethod(chooser, "accept");
        });
        QWidget* tile = dialog->findChild<QWidget*>("updater");
        if (key != Qt::Key_unknown) {
            // Active again after the chooser.
            QApplication::setActiveWindow(dialog.get());
            for (int press = 0; press < 20 && !tile->hasFocus(); ++press)
                QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog.get(), Qt::Key_Tab);
            ASSERT_TRUE(tile->hasFocus()) << "Tab does not reach the tile";
            QTest::keyClick(tile, key);
            return;
        }
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(tile, &press);
    }

    // The pictures the screenshot labels show, in label order (visible ones only; 0 for
    // one that shows none).
    std::vector<QRgb> shownColours() const
    {
        std::vector<QRgb> colours;
        for (const char* name : {"lblItem1", "lblItem2", "lblItem3"}) {
            auto* label = dialog->findChild<QLabel*>(name);
            if (label->isVisibleTo(dialog.get()))
                colours.push_back(label->pixmap().isNull() ? 0 : label->pixmap().toImage().pixel(0, 0));
        }
        return colours;
    }

    // Whether the labels come to show the colours, the pictures being decoded on the
    // pool.
    bool shows(const std::vector<QRgb>& colours) const
    {
        return testsupport::waitFor([&] { return shownColours() == colours; });
    }

    QString counter() const
    {
        return dialog->findChild<QWidget*>("updater")->findChildren<QLabel*>().back()->text();
    }

    std::vector<nlohmann::json> feedbackPosts() const
    {
        std::vector<nlohmann::json> posts;
        const fs::path folder = demo->dataDir / "feedback";
        if (!fs::exists(folder))
            return posts;
        for (const auto& entry : fs::directory_iterator(folder))
            posts.push_back(nlohmann::json::parse(std::ifstream(entry.path())));
        return posts;
    }

    std::vector<nlohmann::json> uploads() const
    {
        std::vector<nlohmann::json> lines;
        std::ifstream in(demo->dataDir / "uploads.jsonl");
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

    // The log copies and archives still lying in the temp folder.
    std::vector<std::string> logCopiesLeft() const
    {
        std::vector<std::string> left;
        if (!fs::exists(tmpDir()))
            return left;
        for (const auto& entry : fs::directory_iterator(tmpDir()))
            if (entry.path().extension() == ".log" || entry.path().extension() == ".zip")
                left.push_back(entry.path().filename().string());
        return left;
    }

    static std::vector<std::string> values(const nlohmann::json& post, const std::string& name)
    {
        std::vector<std::string> found;
        for (const auto& item : post["items"])
            if (item["name"] == name)
                found.push_back(item["content"]);
        return found;
    }

    QWidget mainWindow;
    std::unique_ptr<FeedbackDialog> dialog;
};

TEST_F(FeedbackTest, AddsAtMostThreeSmallPicturesOnceEach)
{
    const fs::path red = picture("red.png", Qt::red);
    const fs::path big = picture("big.png", Qt::black, FeedbackDialog::kMaxImageBytes + 1);
    const fs::path limit = picture("limit.png", Qt::green, FeedbackDialog::kMaxImageBytes);
    const fs::path blue = picture("blue.png", Qt::blue);
    const fs::path white = picture("white.png", Qt::white);

    addImages({red, big, red});
    EXPECT_TRUE(shows({QColor(Qt::red).rgb()}));
    EXPECT_EQ(counter(), "1/3");
    EXPECT_NE(logText().find("file too large. file " + big.string()), std::string::npos);

    addImages({limit, blue, white}); // two free places: white is not looked at
    EXPECT_TRUE(shows({QColor(Qt::red).rgb(), QColor(Qt::green).rgb(), QColor(Qt::blue).rgb()}));
    EXPECT_EQ(counter(), "3/3");

    dialog->findChild<QLabel*>("lblItem1")->findChild<QAbstractButton*>()->click();
    EXPECT_TRUE(shows({QColor(Qt::green).rgb(), QColor(Qt::blue).rgb()}));
    EXPECT_EQ(counter(), "2/3");
}

// A picture whose decoding would cost far more than its bytes (a gzipped SVG document
// of 255 KiB that inflates to 256 MiB, named as a PNG) is added to be sent, as chosen,
// but its tile shows nothing and the log says why: it is never decoded, and the
// dialog holds little more for it.
TEST_F(FeedbackTest, APictureThatCostsFarMoreThanItsBytesIsNotShown)
{
    const fs::path bomb = home() / "pictures" / "bomb.png";
    fs::create_directories(bomb.parent_path());
    std::ofstream(bomb, std::ios::binary) << hostile::svgzInflatingTo(std::size_t(256) << 20);
    const fs::path red = picture("red.png", Qt::red);
    const std::int64_t peak = testsupport::residentPeakOf([&] {
        addImages({bomb, red});
        EXPECT_TRUE(testsupport::waitFor([&] {
            return logText().find("picture cannot be shown. file " + bomb.string()) != std::string::npos;
        }));
        EXPECT_TRUE(shows({0, QColor(Qt::red).rgb()}));
    });
    EXPECT_EQ(counter(), "2/3");
    EXPECT_LT(peak, std::int64_t(64) << 20);
}

// A picture is added from the keyboard alone: Tab reaches the tile, which shows the
// focus as every other stop of the dialog does, and Enter or Space opens the chooser.
TEST_F(FeedbackTest, ThePictureTileIsReachedByTabAndOpenedByEnterOrSpace)
{
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    tabwalk::expectEveryStopSeen(dialog.get());

    ASSERT_NO_FATAL_FAILURE(addImages({picture("red.png", Qt::red)}, Qt::Key_Return));
    EXPECT_EQ(counter(), "1/3");
    ASSERT_NO_FATAL_FAILURE(addImages({picture("blue.png", Qt::blue)}, Qt::Key_Space));
    EXPECT_EQ(counter(), "2/3");
}

TEST_F(FeedbackTest, TheDescriptionIsCutAt200CharactersNeverInsideOne)
{
    auto* desc = dialog->findChild<QTextEdit*>("edtDesc");
    desc->setPlainText(QString(300, 'a'));
    EXPECT_EQ(desc->toPlainText(), QString(200, 'a'));
    EXPECT_EQ(desc->textCursor().position(), 200);

    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // two code units
    desc->setPlainText(QString(199, 'b') + face + "tail");
    EXPECT_EQ(desc->toPlainText(), QString(199, 'b'));
    EXPECT_EQ(dialog->findChild<QTextEdit*>("edtDesc")->findChild<QLabel*>()->text(), "199/200");
}

// The keyboard reaches every field: Tab leaves the description for the next field and
// Shift+Tab comes back, neither typing a tab character.
TEST_F(FeedbackTest, TabMovesOnFromTheDescription)
{
    auto* desc = dialog->findChild<QTextEdit*>("edtDesc");
    desc->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(desc, "slow");
    QTest::keyClick(desc, Qt::Key_Tab);
    EXPECT_NE(dialog->focusWidget(), desc);
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(dialog->focusWidget(), desc);
    QTest::keyClick(desc, Qt::Key_Tab);
    EXPECT_EQ(desc->toPlainText(), "slow");
}

TEST_F(FeedbackTest, SendsTheLogArchivePicturesInOrderAndThenTheFeedback)
{
    addImages({picture("first.png", Qt::red), picture("second.png", Qt::blue)});
    dialog->findChild<QTextEdit*>("edtDesc")->setPlainText("游戏无法启动");
    dialog->findChild<QLineEdit*>("edtQQ")->setText("123");

    dialog->findChild<QPushButton*>("btnOk")->click();

    const auto files = uploads();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(fs::path(files[0]["filename"].get<std::string>()).extension(), ".zip");
    EXPECT_EQ(files[1]["filename"], "first.png");
    EXPECT_EQ(files[2]["filename"], "second.png");
    const auto posts = feedbackPosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(values(posts[0], "desc"), std::vector<std::string>{"游戏无法启动"});
    EXPECT_EQ(values(posts[0], "qq"), std::vector<std::string>{"123"});
    EXPECT_TRUE(values(posts[0], "mobile").empty());
    const auto pictures = values(posts[0], "img_url");
    ASSERT_EQ(pictures.size(), 2u) << "only the pictures' addresses, not the archive's";
    EXPECT_NE(pictures[0].find(files[1]["stored"].get<std::string>()), std::string::npos);
    EXPECT_NE(pictures[1].find(files[2]["stored"].get<std::string>()), std::string::npos);
    ASSERT_EQ(values(posts[0], "attach").size(), 1u);
    EXPECT_NE(values(posts[0], "attach")[0].find(files[0]["stored"].get<std::string>()), std::string::npos);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(uitest::toastCount(mainWindow), 1);
    EXPECT_TRUE(logCopiesLeft().empty());
}

TEST_F(FeedbackTest, AFailedUploadPostsNothing)
{
    ASSERT_TRUE(demo->misbehave({{"fail", {{"/index/index/upload", 500}}}}));
    addImages({picture("first.png", Qt::red)});
    dialog->findChild<QTextEdit*>("edtDesc")->setPlainText("问题");

    dialog->findChild<QPushButton*>("btnOk")->click();

    EXPECT_TRUE(feedbackPosts().empty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(uitest::toastCount(*dialog), 1);
    EXPECT_TRUE(logCopiesLeft().empty()) << "a failed upload leaves no copy of the log behind";
}

// A description that shows nothing (BlankText.h) is no description.
TEST_F(FeedbackTest, ABlankDescriptionSendsNothing)
{
    int toasts = 0;
    for (const char16_t* blank : {u"", u"  \n\t", u"\u3000\u200B\u2060", u"\u0301"}) {
        SCOPED_TRACE(QString::fromUtf16(blank).toUcs4().size());
        dialog->findChild<QTextEdit*>("edtDesc")->setPlainText(QString::fromUtf16(blank));
        dialog->findChild<QPushButton*>("btnOk")->click();
        EXPECT_TRUE(uploads().empty());
        EXPECT_TRUE(feedbackPosts().empty());
        EXPECT_EQ(uitest::toastCount(*dialog), ++toasts);
    }
}

} // namespace
