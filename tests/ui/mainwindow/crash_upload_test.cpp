// The crash report of the start-up chain: a dump left by an earlier run goes to the
// service with the log's tail and is filed as feedback; it is deleted only then.

#include "app_fixture.h"

#include "utils/OvUtil.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

using testsupport::readFile;

// Each helper works on the fixture's paths: the dump lives where OvUtil::dumpPath points, turned
// from a wide string into UTF-8 so that std::filesystem can use it.
class CrashUpload : public mainwindowtest::AppTest {
protected:
    fs::path dump() const { return helmkit::wideToUtf8(OvUtil::dumpPath); }
    // The temporary ofstream is closed at the end of the statement, so the dump is complete on
    // disk before uploadCrashFile reads it.
    void leaveDump() const { std::ofstream(dump(), std::ios::binary) << "signal 11 at 0x0\n"; }
    size_t filesIn(const fs::path& dir) const
    {
        // The error_code overload turns a missing folder into an end iterator instead of throwing,
        // so a folder that was never made counts as 0 files.
        std::error_code ec;
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir, ec), fs::directory_iterator()));
    }
};

TEST_F(CrashUpload, NoDumpSendsNothing)
{
    // With no dump the call must return before any request: no upload lands and the log never
    // reaches "upload dump.".
    OvUtil::uploadCrashFile();
    EXPECT_EQ(filesIn(demoData() / "uploads"), 0u);
    EXPECT_EQ(logText().find("upload dump."), std::string::npos);
}

TEST_F(CrashUpload, DumpIsUploadedFiledAndDeleted)
{
    leaveDump();
    OvUtil::uploadCrashFile();

    // Success clears both the dump and the zip made from it; the service's uploads.jsonl names
    // Orvane.zip, and the single feedback record carries the title prefix and a link under base +
    // "/uploads/".
    EXPECT_FALSE(fs::exists(dump()));
    EXPECT_FALSE(fs::exists(dataDir() / "Orvane.zip"));
    const std::string uploads = readFile(demoData() / "uploads.jsonl");
    EXPECT_NE(uploads.find("\"filename\":\"Orvane.zip\""), std::string::npos) << uploads;
    // ASSERT rather than EXPECT, so that 0001.json is read only when exactly one record exists.
    ASSERT_EQ(filesIn(demoData() / "feedback"), 1u);
    const std::string feedback = readFile(demoData() / "feedback" / "0001.json");
    EXPECT_NE(feedback.find("崩溃文件-"), std::string::npos) << feedback;
    EXPECT_NE(feedback.find(base + "/uploads/"), std::string::npos) << feedback;
}

// name becomes the test's suffix, and mode is the JSON handed to misbehave to set how the demo
// service answers.
struct FailureCase {
    const char* name;
    nlohmann::json mode;
};

class CrashUploadFailure : public CrashUpload, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CrashUploadFailure, KeepsTheDumpForTheNextStart)
{
    // The service is set to misbehave before the dump exists, so that the upload meets the bad
    // answer on its first request.
    misbehave(GetParam().mode);
    leaveDump();
    OvUtil::uploadCrashFile();
    EXPECT_TRUE(fs::exists(dump()));
    EXPECT_FALSE(fs::exists(dataDir() / "Orvane.zip"));
    EXPECT_EQ(filesIn(demoData() / "feedback"), 0u);
}

// The cases make the upload endpoint or the feedback endpoint answer 500, or make the upload
// answer code 1 with no file address; each must leave the dump in place.
INSTANTIATE_TEST_SUITE_P(
    Answers, CrashUploadFailure,
    ::testing::Values(FailureCase{"UploadRefused", {{"fail", {{"/index/index/upload", 500}}}}},
                      FailureCase{"FeedbackRefused", {{"fail", {{"/index/index/feedback/", 500}}}}},
                      // Success without saying where the file went: nothing to file.
                      FailureCase{"UploadWithoutAddress", {{"body", R"({"code":1,"msg":"ok"})"}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
