// Uploads and feedback: the multipart forms and how answers end them.

#include "client_fixture.h"
#include "support/hostile_files.h"
#include "support/isolated_home.h"
#include "support/stall_meter.h"
#include "utils/web/MachineInfo.h"

#include <helmkit/process.h>
#include <helmkit/strings.h>

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <optional>
#include <regex>

namespace {

using webtest::holder;

// Fixture for OVHttp::upload, with helpers that write files to send and make the fake service
// answer each upload as stored.
class Upload : public webtest::ClientTest {
protected:
    // file writes the bytes under "up/" in the test directory and returns the path as the wide
    // string upload takes; names may be non-ASCII, so the path goes through utf8ToWide.
    std::wstring file(const std::string& name, const std::string& bytes)
    {
        return helmkit::utf8ToWide(dir.write("up/" + name, bytes).string());
    }

    void answerStored()
    {
        // Each answer is built when its request arrives, so it can echo that request's own file
        // name.
        service.answer([this](const httplib::Request&, httplib::Response& res) {
            const std::string name = service.lastRequest().parts.at(0).filename;
            res.set_content(nlohmann::json{{"code", 1}, {"msg", "ok"}, {"data", {{"fullurl", "http://f/" + name}, {"url", name}}}}.dump(),
                            "application/json");
        });
    }
};

// Two files, one with a known image extension and one with a non-ASCII name and an unknown
// extension, are checked part by part.
TEST_F(Upload, EachFileGoesInItsOwnFormWithNameAndType)
{
    answerStored();
    std::vector<apifox::UploadRes> results;
    const auto files = std::vector<std::wstring>{file("shot.png", "PNG"), file("日志.xyz", std::string(3000, 'l'))};
    // A result of 1 means every file was sent and accepted.
    ASSERT_EQ(OVHttp::upload(files, results, holder()), 1);

    const auto seen = service.requests();
    // Each file goes in a request of its own, so two files make two requests.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/index/index/upload");
    ASSERT_EQ(seen[0].parts.size(), 1u);
    EXPECT_EQ(seen[0].parts[0].name, "file");
    EXPECT_EQ(seen[0].parts[0].filename, "shot.png");
    // The content type follows the extension: ".png" gives image/png.
    EXPECT_EQ(seen[0].parts[0].content_type, "image/png");
    EXPECT_EQ(seen[0].parts[0].content, "PNG");
    EXPECT_EQ(seen[1].parts[0].filename, "日志.xyz");
    // The unknown ".xyz" extension leaves the type empty rather than guessing one.
    EXPECT_EQ(seen[1].parts[0].content_type, "");
    // All 3000 bytes arrive, so the content is not cut short.
    EXPECT_EQ(seen[1].parts[0].content.size(), 3000u);
    ASSERT_EQ(results.size(), 2u);
    // The second result echoes the non-ASCII name, so results follow the order of the files.
    EXPECT_EQ(results[1].data->fullurl, "http://f/日志.xyz");

    // One number labels every line of the call.
    std::set<std::string> ids;
    const std::string text = log();
    // Every number after "ID: " in the log goes into the set; a set of one means both requests
    // logged the same id.
    const std::regex number("ID: (\\d+)");
    for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it)
        ids.insert((*it)[1]);
    EXPECT_EQ(ids.size(), 1u) << text;
}

// The missing file sits in the middle, so the test shows what happens to the files before and
// after it.
TEST_F(Upload, MissingFileStopsWith110NamingTheFileAndWhy)
{
    answerStored();
    std::vector<apifox::UploadRes> results;
    auto err = holder();
    const auto files = std::vector<std::wstring>{file("a.png", "A"), L"/nonexistent/b.png", file("c.png", "C")};
    // 110 is the result for a file that cannot be read.
    EXPECT_EQ(OVHttp::upload(files, results, err), 110);
    // Only a.png's answer is kept, and the service saw one request: the call stops at b.png
    // instead of skipping it, and c.png is never tried.
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(service.requestCount(), 1u);
    // The message names the reason in parentheses, then the path as it was passed in.
    EXPECT_EQ(*err, "无法读取要上传的文件（文件或文件夹不存在）：/nonexistent/b.png");
}

// A file to send that is no file to read (a folder, a FIFO, one the user may not read,
// a device) stops the call as a missing one does, at once, and the log says why.
TEST_F(Upload, FileThatCannotBeReadStopsWith110)
{
    // An answer is set so that any request would succeed; the request count of 0 at the end shows
    // that none was made.
    answerStored();
    // One path serves every shape, because putHostileFile puts each new shape in place of the
    // last.
    const std::wstring bad = helmkit::utf8ToWide((dir / "up/shot.png").string());
    for (const testsupport::HostileFile shape : testsupport::hostileFiles()) {
        SCOPED_TRACE(testsupport::nameOf(shape));
        std::string why;
        // ASSERT stops the test if a shape cannot be made here, since the rest would then test an
        // ordinary file.
        ASSERT_TRUE(testsupport::putHostileFile(shape, helmkit::wideToUtf8(bad), &why)) << why;
        std::vector<apifox::UploadRes> results;
        auto err = holder();
        EXPECT_EQ(OVHttp::upload({bad}, results, err), 110);
        EXPECT_TRUE(results.empty());
        // Only the start and the end of the message are fixed; the reason between the parentheses
        // varies with the shape.
        EXPECT_TRUE(err->starts_with("无法读取要上传的文件（")) << *err;
        EXPECT_TRUE(err->ends_with("）：" + helmkit::wideToUtf8(bad))) << *err;
        EXPECT_NE(log().find("upload file " + helmkit::wideToUtf8(bad) + " cannot be read"), std::string::npos) << log();
    }
    EXPECT_EQ(service.requestCount(), 0u);
}

// The service refuses with code 0 and its own message.
TEST_F(Upload, RefusedFileStopsWithItsCodeAndMsg)
{
    service.answerJson(R"({"code":0,"msg":"文件太大"})");
    std::vector<apifox::UploadRes> results;
    auto err = holder();
    // The result is the service's code, 0, and the first refusal ends the call: one request, and
    // no result kept for a.png.
    EXPECT_EQ(OVHttp::upload({file("a.png", "A"), file("b.png", "B")}, results, err), 0);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(service.requestCount(), 1u);
    // A visible msg from the service reaches the caller unchanged.
    EXPECT_EQ(*err, "文件太大");
}

// A refusal whose message shows nothing (empty, invisible characters alone) is told in
// the client's own words.
TEST_F(Upload, RefusalWithoutVisibleWordsIsToldInTheClientsOwn)
{
    // Each case pairs an answer with the text the caller must get; the client's text ends with the
    // answer's code, 0 or 3.
    const struct {
        const char* answer;
        const char* told;
    } cases[] = {
        {R"({"code":0,"msg":"\u3000 \u200b"})", "服务器未能完成请求，请稍后重试（代码 0）"},
        {R"({"code":3,"msg":""})", "服务器未能完成请求，请稍后重试（代码 3）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // The answer is replaced for each case, and fresh results and a fresh holder keep the
        // cases apart.
        service.answerJson(c.answer);
        std::vector<apifox::UploadRes> results;
        auto err = holder();
        // Only "not 1" is checked here; the exact result for each code is left open.
        EXPECT_NE(OVHttp::upload({file("a.png", "A")}, results, err), 1);
        EXPECT_EQ(*err, c.told);
    }
}

TEST_F(Upload, TransportFailureStopsTheCall)
{
    // A base url on a closed local port makes the connection itself fail.
    serviceBaseUrl = "http://127.0.0.1:" + std::to_string(webtest::closedPort());
    std::vector<apifox::UploadRes> results;
    auto err = holder();
    EXPECT_EQ(OVHttp::upload({file("a.png", "A"), file("b.png", "B")}, results, err), 1003);
    EXPECT_EQ(*err, "无法连接到服务器，请检查网络后重试");
}

// With no files the call reports success and sends nothing.
TEST_F(Upload, EmptyListSucceedsWithoutSending)
{
    std::vector<apifox::UploadRes> results;
    EXPECT_EQ(OVHttp::upload({}, results, holder()), 1);
    EXPECT_EQ(service.requestCount(), 0u);
}

using Feedback = webtest::ClientTest;

// picture builds a successful upload result, code 1 with url and fullurl both set to url, the form
// sendFeedback takes its pictures in.
apifox::UploadRes picture(const std::string& url)
{
    apifox::UploadRes res;
    res.code = 1;
    res.data = apifox::UploadData{url, url};
    return res;
}

// partNames lists the form's part names in the order they were sent, repeats kept, so tests can
// check both order and repetition.
std::vector<std::string> partNames(const webtest::SeenRequest& seen)
{
    std::vector<std::string> names;
    for (const auto& part : seen.parts)
        names.push_back(part.name);
    return names;
}

TEST_F(Feedback, FormItemsComeInOrderWithCompactMachineInformation)
{
    service.answerJson(R"({"code":1})");
    auto err = holder();
    // The attachment and both contacts are empty strings, so their parts must be left out of the
    // form.
    ASSERT_EQ(OVHttp::sendFeedback("画面卡顿", {picture("http://p/1.png"), picture("http://p/2.png")}, "", "", "", err), 1);
    // When the answer has no msg, the holder gets "success".
    EXPECT_EQ(*err, "success");

    const auto seen = service.lastRequest();
    // The feedback path ends in a slash, unlike the upload path.
    EXPECT_EQ(seen.path, "/index/index/feedback/");
    // Each picture gives its own img_url part, in the order given, between desc and macid.
    EXPECT_EQ(partNames(seen), (std::vector<std::string>{"desc", "img_url", "img_url", "macid", "info"}));
    EXPECT_EQ(seen.parts[0].content, "画面卡顿");
    EXPECT_EQ(seen.parts[1].content, "http://p/1.png");
    EXPECT_EQ(seen.parts[2].content, "http://p/2.png");
    EXPECT_EQ(seen.parts[3].content, "3141592653");

    const std::string info = seen.parts[4].content;
    const auto parsed = nlohmann::ordered_json::parse(info);
    // Dumping the ordered parse gives the same text back only if it had no spaces and its keys
    // kept the written order; a plain json would sort the keys and miss a wrong order.
    EXPECT_EQ(info, parsed.dump()) << "compact, in the order written";
    std::vector<std::string> keys;
    for (const auto& [key, value] : parsed.items())
        keys.push_back(key);
    std::vector<std::string> expected{"v", "size", "dpi", "bit", "machineHostName", "kernelVersion", "prettyProductName"};
    if (parsed.contains("cpu"))  // only when the processor has a name
        expected.push_back("cpu");
    expected.push_back("gpu");
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(parsed["v"], "1.0.0-abc1234");
    // size is two numbers joined by '*', e.g. "1920*1080".
    EXPECT_TRUE(std::regex_match(parsed["size"].get<std::string>(), std::regex("\\d+\\*\\d+")));
    EXPECT_TRUE(parsed["gpu"].is_array());
}

TEST_F(Feedback, ContactsAndAttachmentAreSentWhenGiven)
{
    service.answerJson(R"({"code":1,"msg":"谢谢"})");
    auto err = holder();
    // The description is empty and there are no pictures: desc is still sent, img_url is not, and
    // qq, mobile and attach come in that order before macid and info.
    ASSERT_EQ(OVHttp::sendFeedback("", {}, "http://f/log.zip", "10001", "13800000000", err), 1);
    // A msg in the answer takes the place of "success".
    EXPECT_EQ(*err, "谢谢");
    EXPECT_EQ(partNames(service.lastRequest()),
              (std::vector<std::string>{"desc", "qq", "mobile", "attach", "macid", "info"}));
}

// The display adapters come from lspci (here a stand-in first on PATH), run off the
// calling thread: the window answers while lspci hangs, ignoring the request to end,
// as it does when lspci answers at once. The quit's end of the waits on child
// programs ends the stuck one; what it wrote is sent all the same and it is reaped.
TEST_F(Feedback, AStuckDisplayQueryHoldsNeitherTheWindowNorTheQuit)
{
    service.answerJson(R"({"code":1})");
    // The stub writes its pid here once it has printed its line, which tells the test that it
    // reached its last line and later lets it check that the process is gone.
    const std::filesystem::path pidFile = dir / "lspci.pid";
    // dir/bin goes first on PATH, so the stub is found before the system's lspci; ScopedEnv puts
    // PATH back when the test leaves.
    const testsupport::ScopedEnv path("PATH", (dir / "bin").string() + ":" + std::getenv("PATH"));
    // sendWithLspci writes a stub whose last line is lastLine, sends feedback, checks what was
    // sent and that the stub ended, and returns the calling thread's longest stall.
    const auto sendWithLspci = [&](const std::string& lastLine, bool quitOnceItHangs) {
        std::filesystem::remove(pidFile);
        // The stub ignores TERM, prints one display adapter in lspci's quoted form, records its
        // pid, then runs lastLine.
        const auto lspci = dir.write("bin/lspci", "#!/bin/sh\ntrap '' TERM\n"
                                                  "echo '00:02.0 \"VGA compatible controller\" \"Example Corp\" \"Graphics 620\"'\n"
                                                  "echo $$ > '" + pidFile.string() + "'\n" + lastLine + "\n");
        // owner_all lets the owner run the stub.
        std::filesystem::permissions(lspci, std::filesystem::perms::owner_all);
        // Emplacing ChildWaitsEnded ends the waits on child programs, as a quit does; it stays
        // empty in the reference run.
        std::optional<helmkit::ChildWaitsEnded> quit;
        QTimer lookForTheHang;
        // The timer runs on the calling thread, so it fires only while that thread keeps handling
        // events; once the pid file exists, the stuck stub is already in its sleep.
        QObject::connect(&lookForTheHang, &QTimer::timeout, [&] {
            if (quitOnceItHangs && !quit && std::filesystem::exists(pidFile))
                quit.emplace();
        });
        lookForTheHang.start(10);
        // StallMeter measures the gaps in the calling thread's event handling while sendFeedback
        // runs.
        const testsupport::StallMeter stalls;
        EXPECT_EQ(OVHttp::sendFeedback("d", {}, "", "", "", holder()), 1);
        const auto longest = stalls.longest();
        const auto info = nlohmann::json::parse(service.lastRequest().parts.back().content);
        // The adapter line printed before the hang is still sent, vendor and device joined by a
        // space.
        EXPECT_EQ(info["gpu"], nlohmann::json::array({"Example Corp Graphics 620"}));
        int pid = 0;
        EXPECT_TRUE(std::ifstream(pidFile) >> pid);
        // kill with signal 0 sends nothing and returns -1 once no such process exists, so the stub
        // has ended and been reaped.
        EXPECT_EQ(kill(pid, 0), -1) << "lspci is gone, reaped";
        return longest;
    };
    // The reference run exits at once and never triggers the quit.
    const auto reference = sendWithLspci("exit 0", false);
    // exec sleep 600 replaces the shell with a long sleep, so the stub hangs without exiting.
    const auto stuck = sendWithLspci("exec sleep 600", true);
    std::cout << "longest stall of the calling thread's events: " << reference.count() << " ms with lspci answering, "
              << stuck.count() << " ms with lspci stuck\n";
    // The stuck run may stall no longer than the reference run plus the allowance, and neither run
    // may stall longer than the allowance itself.
    EXPECT_LE(stuck, reference + testsupport::stallAllowance(std::chrono::milliseconds(250)));
    EXPECT_LE(std::max(reference, stuck), testsupport::stallAllowance(std::chrono::milliseconds(250)));
}

// One feedback answer body, with the result and text sendFeedback must give for it; name becomes
// the test's name.
struct AnswerCase {
    const char* name;
    const char* body;
    int result;
    const char* text;
};

class FeedbackAnswer : public webtest::ClientTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(FeedbackAnswer, DecidesResultAndText)
{
    service.answerJson(GetParam().body);
    auto err = holder();
    EXPECT_EQ(OVHttp::sendFeedback("d", {}, "", "", "", err), GetParam().result);
    EXPECT_EQ(*err, GetParam().text);
}

// A missing code counts as 0, and code true counts as 1. A string code, a msg that is no string,
// or an answer that is no object give 900. status acts as the code when code is absent. A msg that
// is a lone combining mark is replaced by the client's text.
INSTANTIATE_TEST_SUITE_P(
    Answers, FeedbackAnswer,
    ::testing::Values(AnswerCase{"NoCodeIsNotAccepted", "{}", 0, "服务器未能完成请求，请稍后重试（代码 0）"},
                      AnswerCase{"RefusedWithEmptyMsg", R"({"code":2,"msg":""})", 2, "服务器未能完成请求，请稍后重试（代码 2）"},
                      AnswerCase{"RefusedWithALoneMark", R"({"code":0,"msg":"\u0301"})", 0,
                                 "服务器未能完成请求，请稍后重试（代码 0）"},
                      AnswerCase{"CodeTrue", R"({"code":true})", 1, "success"},
                      AnswerCase{"CodeRefused", R"({"code":0,"msg":"太频繁"})", 0, "太频繁"},
                      AnswerCase{"CodeAsString", R"({"code":"1"})", 900, "服务器的回答无法识别，请稍后重试"},
                      AnswerCase{"MsgNotAString", R"({"code":1,"msg":[]})", 900, "服务器的回答无法识别，请稍后重试"},
                      AnswerCase{"NotAnObject", R"("ok")", 900, "服务器的回答无法识别，请稍后重试"},
                      AnswerCase{"StatusRefused", R"({"status":0,"msg":"关闭"})", 0, "关闭"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first "model name" value wins, with its trailing space trimmed; with no "model name" line
// the result is empty.
TEST(MachineInfo, ProcessorNameIsTheFirstModelName)
{
    EXPECT_EQ(processorNameFromCpuinfo("processor\t: 0\nmodel name\t: Example CPU @ 3.0GHz \nmodel name\t: Other\n"),
              "Example CPU @ 3.0GHz");
    EXPECT_EQ(processorNameFromCpuinfo("processor\t: 0\nHardware\t: board\n"), "");
}

TEST(MachineInfo, DisplayAdaptersAreTheDisplayClassDevices)
{
    // The host bridge row must be dropped, while the VGA and 3D controller rows give vendor and
    // device; revision and subsystem fields are left out.
    const std::string lspci =
        "00:00.0 \"Host bridge\" \"Example Corp\" \"Bridge\" -r01 \"Example\" \"Board\"\n"
        "00:02.0 \"VGA compatible controller\" \"Example Corp\" \"Graphics 620\" -r02 \"Example\" \"Dev\"\n"
        "01:00.0 \"3D controller\" \"Other Inc\" \"GP108M\" -ra1 \"\" \"\"\n";
    EXPECT_EQ(displayAdaptersFromLspci(lspci), (std::vector<std::string>{"Example Corp Graphics 620", "Other Inc GP108M"}));
    // Empty lspci output gives no adapters.
    EXPECT_TRUE(displayAdaptersFromLspci("").empty());
}

} // namespace
