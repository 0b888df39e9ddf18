// Answers and pictures larger than any real one, from a service that misbehaves on
// purpose: every JSON answer a list without end (a gibibyte with its length, endless
// without one, or a gzip body of a few MiB that inflates to gigabytes), a head without
// end (one header line, or header lines), a list just under the size bound that holds
// eight million values or long texts; or every picture a PNG of 8016 x 8016 pixels,
// just inside the bounds of a picture the program decodes. The program says what went
// wrong, holds little more memory at its peak than in a run with ordinary answers
// (measured in the same test, from the resident set), keeps its log small, and ends
// within seconds when asked to. Screenshots land in the build folder's e2e-screenshots.

#include "e2e_fixture.h"

#include <QFile>

#include <fstream>
#include <string>
#include <thread>

namespace {

using e2e::isVisible;
using namespace std::chrono_literals;

using e2e::kMiB;
using e2e::residentPeak;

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

} // namespace
