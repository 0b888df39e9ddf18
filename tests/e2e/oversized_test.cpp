// Answers and pictures larger than any real one, from a service that misbehaves on
// purpose: every JSON answer a list without end (a gibibyte with its length, endless
// without one, or a gzip body of a few MiB that inflates to gigabytes), a head without
// end (one header line, or header lines), a list just under the size bound that holds
// eight million values or long texts; or every picture a PNG of 8016 x 8016 pixels,
// just inside the bounds of a picture the program decodes, or one whose structure
// costs far more than its bytes. The program says what went wrong, holds little more
// memory at its peak than in a run with ordinary answers (measured in the same test,
// from the resident set), keeps its log small, and ends within seconds when asked to.
// Screenshots land in the build folder's e2e-screenshots.

#include "e2e_fixture.h"

#include <QCryptographicHash>
#include <QFile>

#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace {

using e2e::isVisible;
using namespace std::chrono_literals;

using e2e::kMiB;
using e2e::residentPeak;

// Asks the program to end as the tray menu's 退出 does and expects it gone with exit
// code 0; how long that took.
std::chrono::milliseconds timedQuit(e2e::OrvaneProgram& orvane)
{
    const auto start = std::chrono::steady_clock::now();
    e2e::quitWays().front().quit(orvane, false);
    EXPECT_TRUE(orvane.process().waitForFinished(e2e::waitMs())) << "the program did not end";
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(orvane.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orvane.process().exitCode(), 0);
    return std::chrono::duration_cast<std::chrono::milliseconds>(took);
}

class Oversized : public e2e::ProgramTest {
protected:
    // A program of its own, with the update check off (no offer comes in between).
    std::unique_ptr<e2e::OrvaneProgram> startProgram(const std::string& run)
    {
        const std::filesystem::path home = dir / ("home-" + run);
        auto orvane = std::make_unique<e2e::OrvaneProgram>(home, service, e2e::screenshotFolder());
        std::filesystem::create_directories(orvane->dataDir());
        std::ofstream(orvane->dataDir() / "orvane.cfg") << "[Set]\nCheckUpdate=0\n";
        EXPECT_TRUE(orvane->start()) << "the program did not start";
        return orvane;
    }

    // The peak of a run with ordinary answers and pictures, once the home page shows
    // with its covers.
    qint64 referencePeak()
    {
        EXPECT_TRUE(service.misbehave(nlohmann::json::object()));
        auto orvane = startProgram("reference");
        EXPECT_TRUE(isVisible(orvane->waitFor("widget pageFeatured/lstHot/lblName", isVisible))) << "no home page";
        std::this_thread::sleep_for(3s);  // the covers arrive and are decoded
        const qint64 peak = residentPeak(*orvane);
        EXPECT_EQ(orvane->stop(), 0);
        return peak;
    }
};

struct OversizedAnswerCase {
    const char* name;
    nlohmann::json mode;  // of the demo service
    const char* told;     // what the start-up failure says
};

void PrintTo(const OversizedAnswerCase& c, std::ostream* out)
{
    *out << c.name;
}

class OversizedAnswers : public Oversized, public ::testing::WithParamInterface<OversizedAnswerCase> {};

TEST_P(OversizedAnswers, AreToldHoldLittleAndTheQuitIsQuick)
{
    const qint64 reference = referencePeak();
    ASSERT_TRUE(service.misbehave(GetParam().mode));
    auto orvane = startProgram(GetParam().name);
    // The start-up chain's first answer is refused: its failure shows.
    const auto told = [](const QJsonObject& label) {
        return isVisible(label) && label["text"].toString().contains(QString::fromUtf8(GetParam().told));
    };
    const QJsonObject label = orvane->waitFor("widget LoadingWidget/lblTimerout", told);
    orvane->screenshot(QString("oversized-answers-%1").arg(GetParam().name));
    EXPECT_TRUE(told(label)) << label["text"].toString().toStdString();
    const qint64 peak = residentPeak(*orvane);
    std::printf("peak %lld MiB, with ordinary answers %lld MiB\n", static_cast<long long>(peak / kMiB),
                static_cast<long long>(reference / kMiB));
    EXPECT_LT(peak, reference + 64 * kMiB);
    ASSERT_NO_FATAL_FAILURE(e2e::quitWithinSeconds(*orvane, e2e::quitWays().front(), false));
    // A failure's log lines say what came, not all of it.
    const size_t logged = testsupport::readFilesInOrder(orvane->dataDir() / "logs").size();
    EXPECT_LT(logged, size_t(1) << 20) << "bytes of log";
}

const char* const kTooLarge = "应答大得异常";
const char* const kUnreadable = "回答无法识别";

INSTANTIATE_TEST_SUITE_P(
    Answers, OversizedAnswers,
    ::testing::Values(OversizedAnswerCase{"declared", {{"huge_answers", "declared"}}, kTooLarge},
                      OversizedAnswerCase{"endless", {{"huge_answers", "endless"}}, kTooLarge},
                      OversizedAnswerCase{"gzip_bomb", {{"huge_answers", "gzip_bomb"}}, kTooLarge},
                      OversizedAnswerCase{"header_line_without_end", {{"endless_head", "line"}}, kTooLarge},
                      OversizedAnswerCase{"header_lines_without_end", {{"endless_head", "lines"}}, kTooLarge},
                      OversizedAnswerCase{"tiny_values", {{"huge_answers", "tiny_values"}}, kUnreadable},
                      OversizedAnswerCase{"long_texts", {{"huge_answers", "long_texts"}}, kUnreadable}),
    [](const auto& info) { return std::string(info.param.name); });

using OversizedPictures = Oversized;

TEST_F(OversizedPictures, JustInsideTheBoundsHoldNoMoreThanTheDecodesBudget)
{
    const qint64 reference = referencePeak();
    ASSERT_TRUE(service.misbehave({{"huge_pictures", "inside"}}));
    auto orvane = startProgram("inside");
    ASSERT_TRUE(isVisible(orvane->waitFor("widget pageFeatured/lstHot/lblName", isVisible))) << "no home page";
    // Long enough for several covers to be decoded, one after the other.
    std::this_thread::sleep_for(10s);
    orvane->screenshot("oversized-pictures-inside");
    const qint64 peak = residentPeak(*orvane);
    std::printf("peak %lld MiB, with ordinary pictures %lld MiB\n", static_cast<long long>(peak / kMiB),
                static_cast<long long>(reference / kMiB));
    // The budget of the decodes (256 MiB), and room for the pictures' files.
    EXPECT_LT(peak, reference + 320 * kMiB);
    ASSERT_NO_FATAL_FAILURE(e2e::quitWithinSeconds(*orvane, e2e::quitWays().front(), false));
}

// The picture files whose structure costs far more than their bytes, served as every
// picture of the service: each is refused before it is decoded, or decoded within the
// decodes' budget.
struct PictureStructure {
    const char* kind; // the demo service's huge_pictures
    // Refused before it is decoded; else decoded within the budget.
    bool refused;

    // What the program may hold at its peak beyond the ordinary run: little for a
    // picture that is refused, the decodes' budget (256 MiB) and the pictures' files for
    // one decoded within it.
    qint64 allowance() const { return (refused ? 64 : 320) * kMiB; }
};

void PrintTo(const PictureStructure& structure, std::ostream* out)
{
    *out << structure.kind;
}

class OversizedPictureStructures : public Oversized, public ::testing::WithParamInterface<PictureStructure> {
protected:
    // Runs the program on the home of "hostile" until its home page has shown its
    // pictures for a while; its peak, after a quit that is timed.
    qint64 runAndQuit(const QString& step)
    {
        auto orvane = startProgram("hostile");
        EXPECT_TRUE(isVisible(orvane->waitFor("widget pageFeatured/lstHot/lblName", isVisible))) << "no home page";
        // Long enough for every picture of the page to be fetched and decoded or refused.
        std::this_thread::sleep_for(10s);
        orvane->screenshot(step);
        const qint64 peak = residentPeak(*orvane);
        const std::chrono::milliseconds quit = timedQuit(*orvane);
        std::printf("%s: peak %lld MiB, quit %lld ms\n", qPrintable(step), static_cast<long long>(peak / kMiB),
                    static_cast<long long>(quit.count()));
        // A quit that waited for a decoding took 12 to 40 s.
        EXPECT_LT(quit, 5s) << "the quit waited";
        return peak;
    }

    // What an earlier version left in the cache of the "hostile" home: the file the
    // service serves now, under the name of every picture the program asked for so far.
    void leaveInTheCache(const std::string& bytes)
    {
        const std::filesystem::path cache = dir / "home-hostile" / ".cache" / "QtPixmillCaches";
        for (const auto& request : service.pictures()) {
            const std::string url = service.url(request["path"].get<std::string>());
            const QByteArray name =
                QCryptographicHash::hash(QByteArray::fromStdString(url), QCryptographicHash::Sha256).toHex();
            std::ofstream(cache / name.toStdString(), std::ios::binary) << bytes;
        }
    }
};

// With a fresh home, and at the next start on the same home with an ordinary service
// whose pictures an earlier version had kept as the hostile ones: the program holds
// little more than with ordinary pictures, and its quit does not wait.
TEST_P(OversizedPictureStructures, HoldLittleAndDoNotHoldTheQuitNowOrAtTheNextStart)
{
    const PictureStructure& structure = GetParam();
    const qint64 reference = referencePeak();
    std::printf("with ordinary pictures: peak %lld MiB\n", static_cast<long long>(reference / kMiB));
    ASSERT_TRUE(service.misbehave({{"huge_pictures", structure.kind}}));
    const std::string hostile = service.fetch("/images/cover/any.png");
    ASSERT_GT(hostile.size(), 0u);
    EXPECT_LT(runAndQuit(QString("oversized-%1-fresh").arg(structure.kind)), reference + structure.allowance());

    ASSERT_TRUE(service.misbehave(nlohmann::json::object()));
    leaveInTheCache(hostile);
    const std::size_t asked = service.pictures().size();
    EXPECT_LT(runAndQuit(QString("oversized-%1-next-start").arg(structure.kind)), reference + structure.allowance());
    // The files left were dropped, and the pictures fetched again from the service.
    if (structure.refused)
        EXPECT_GT(service.pictures().size(), asked);
}

INSTANTIATE_TEST_SUITE_P(Pictures, OversizedPictureStructures,
                         ::testing::Values(PictureStructure{"svgz_256m", true}, PictureStructure{"svgz_1g", true},
                                           PictureStructure{"svg_rects", true}, PictureStructure{"svg_text", true},
                                           PictureStructure{"jpeg_scans", true}, PictureStructure{"icon_png", false},
                                           PictureStructure{"png_texts", true}),
                         [](const auto& info) { return std::string(info.param.kind); });

} // namespace
