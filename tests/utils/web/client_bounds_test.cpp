// Answers larger than any real answer end while they arrive, counted after inflating,
// and so do heads larger than any real head: both are told as too large. A read that
// waited out the client's read limit is told as a server that did not answer in time,
// not as a cut connection.

#include "client_fixture.h"

#include "support/raw_answers.h"

#include "utils/web/AnswerReading.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <zlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using webtest::holder;

constexpr size_t kGiB = size_t(1) << 30;
const std::string kTooLarge = "服务器的应答大得异常，已停止接收，请稍后重试";
constexpr int kTooLargeResult = 1001 + 64;
const std::string kListStart = R"({"status":1,"msg":"","data":[)";

// "0," from `offset` on, after the list's start.
bool sendList(size_t offset, size_t total, httplib::DataSink& sink)
{
    if (offset >= total)
        return false;
    std::string piece(std::min<size_t>(64 << 10, total - offset), '0');
    for (size_t i = 0; i < piece.size(); ++i)
        piece[i] = offset + i < kListStart.size() ? kListStart[offset + i] : ((offset + i) % 2 ? ',' : '0');
    return sink.write(piece.data(), piece.size());
}

// A gzip body of a list that inflates to `inflated` bytes.
std::string gzipList(size_t inflated)
{
    std::string plain = kListStart;
    plain.resize(inflated, '0');
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, plain.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(plain.data());
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The answer is made before the client asks: work in the server's handler (deflating
// the gzip body takes seconds on a busy machine) would pass the client's read limit
// and make the answer look like a silent server.
struct HugeCase {
    const char* name;
    std::function<std::function<void(httplib::Response&)>()> answer;
};

void PrintTo(const HugeCase& c, std::ostream* out)
{
    *out << c.name;
}

class HugeAnswers : public webtest::ClientTest, public ::testing::WithParamInterface<HugeCase> {};

TEST_P(HugeAnswers, EndWhileTheyArriveAndAreToldAsTooLarge)
{
    service.answer([answer = GetParam().answer()](const httplib::Request&, httplib::Response& res) { answer(res); });
    for (const bool posted : {false, true}) {
        nlohmann::json out;
        auto err = holder();
        const int result = posted ? post(out, service.base(), "/clientapi/", FormParams{{"model", "appstore"}}, err, nullptr)
                                  : get(out, service.base(), "/list", err, nullptr);
        EXPECT_EQ(result, kTooLargeResult) << (posted ? "POST" : "GET");
        EXPECT_EQ(*err, kTooLarge);
    }
    EXPECT_NE(log().find("http error. Answer too large"), std::string::npos) << log();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HugeAnswers,
    ::testing::Values(
        HugeCase{"endless_chunked",
                 [] {
                     return [](httplib::Response& res) {
                         res.set_chunked_content_provider("application/json",
                                                          [](size_t offset, httplib::DataSink& sink) {
                                                              return sendList(offset, SIZE_MAX, sink);
                                                          });
                     };
                 }},
        HugeCase{"endless_without_length",
                 [] {
                     return [](httplib::Response& res) {
                         res.set_content_provider("application/json", [](size_t offset, httplib::DataSink& sink) {
                             return sendList(offset, SIZE_MAX, sink);
                         });
                     };
                 }},
        HugeCase{"gibibyte_with_its_length",
                 [] {
                     return [](httplib::Response& res) {
                         res.set_content_provider(kGiB, "application/json",
                                                  [](size_t offset, size_t, httplib::DataSink& sink) {
                                                      return sendList(offset, kGiB, sink);
                                                  });
                     };
                 }},
        HugeCase{"small_gzip_inflating_past_the_bound",
                 [] {
                     auto body = std::make_shared<const std::string>(gzipList(4 * kMaxAnswerBytes));
                     return [body](httplib::Response& res) {
                         res.set_header("Content-Encoding", "gzip");
                         res.set_content_provider(body->size(), "application/json",
                                                  [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                                      return sink.write(body->data() + offset,
                                                                        std::min(length, body->size() - offset));
                                                  });
                     };
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// An answer whose head (or a chunk line of its body) goes on and on, or has a line
// longer than any head's, written straight to the socket: `start`, then `repeated`
// until the client goes or 64 MiB went out (the client kept all of it in memory).
struct EndlessHeadCase {
    const char* name;
    std::string start;
    std::string repeated;
    bool inHead = true;  // what never ends is in the head, which is all of a HEAD answer
};

void PrintTo(const EndlessHeadCase& c, std::ostream* out)
{
    *out << c.name;
}

class OverlongHeads : public webtest::ClientTest, public ::testing::WithParamInterface<EndlessHeadCase> {};

TEST_P(OverlongHeads, AreToldAsTooLarge)
{
    testsupport::RawAnswerServer server(GetParam().start, GetParam().repeated, std::uint64_t(64) << 20);
    for (const bool posted : {false, true}) {
        nlohmann::json out;
        auto err = holder();
        const int result = posted
                               ? post(out, server.base(), "/clientapi/", FormParams{{"model", "appstore"}}, err, nullptr)
                               : get(out, server.base(), "/list", err, nullptr);
        EXPECT_EQ(result, kTooLargeResult) << (posted ? "POST" : "GET");
        EXPECT_EQ(*err, kTooLarge);
    }
    if (!GetParam().inHead)
        return;
    // The address checks ask with HEAD, whose answer is all head.
    AddressFailure failure;
    EXPECT_EQ(OVHttp::getContentLength(server.base(), "/file.zip", &failure), 0);
    EXPECT_EQ(failure.kind, AddressFailure::Kind::NoAnswer);
    EXPECT_EQ(failure.errorCode, kTooLargeResult - 1001);
}

const std::string kOkLine = "HTTP/1.1 200 OK\r\n";

const std::string kLongLine(60 << 10, 'x');

INSTANTIATE_TEST_SUITE_P(
    Heads, OverlongHeads,
    ::testing::Values(
        // The library matched it against a regular expression, which overflowed the stack.
        EndlessHeadCase{"status_line_of_60_KiB", "HTTP/1.1 200 " + kLongLine + "\r\nContent-Length: 2\r\n\r\n{}", ""},
        EndlessHeadCase{"header_line_of_60_KiB", kOkLine + "X-Long: " + kLongLine + "\r\nContent-Length: 2\r\n\r\n{}",
                        ""},
        EndlessHeadCase{"header_line_without_end", kOkLine + "X-Long: ", "abcdefgh"},
        EndlessHeadCase{"header_lines_without_end", kOkLine, "X-Header: a value of a header line\r\n"},
        EndlessHeadCase{"short_header_lines_without_end", kOkLine, "a:b\r\n"},
        EndlessHeadCase{"lines_ending_in_a_bare_line_feed", kOkLine, "X-Header: value\n"},
        EndlessHeadCase{"status_line_without_end", "HTTP/1.1 200 ", "OK OK OK "},
        EndlessHeadCase{"interim_answers_without_end", "", "HTTP/1.1 100 Continue\r\n\r\n"},
        EndlessHeadCase{"chunk_line_without_end", kOkLine + "Transfer-Encoding: chunked\r\n\r\n", "0000000000",
                        false}),
    [](const auto& info) { return std::string(info.param.name); });

using AnswerBound = webtest::ClientTest;

TEST_F(AnswerBound, AHeadJustWithinTheBoundIsRead)
{
    const std::string body = R"({"status":1,"msg":""})";
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                       + std::to_string(body.size()) + "\r\n";
    const std::string line = "X-Filler: " + std::string(1000, 'x') + "\r\n";
    while (head.size() + line.size() + 2 <= httpread::kMaxHeadBytes)
        head += line;
    testsupport::RawAnswerServer server(head + "\r\n" + body, "");
    nlohmann::json out;
    auto err = holder();
    EXPECT_EQ(get(out, server.base(), "/list", err, nullptr), 1) << *err;
}

TEST_F(AnswerBound, AnAnswerOfTheBoundItselfIsRead)
{
    const std::string start = R"({"status":1,"msg":")";
    service.answerJson(start + std::string(kMaxAnswerBytes - start.size() - 2, 'x') + "\"}");
    nlohmann::json out;
    auto err = holder();
    EXPECT_EQ(get(out, service.base(), "/list", err, nullptr), 1);
    EXPECT_EQ(*err, "");
}

struct SilenceCase {
    const char* name;
    std::function<void(httplib::Response&)> answer;
    int result;
    const char* text;
};

void PrintTo(const SilenceCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReadFailures : public webtest::ClientTest, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(ReadFailures, ATimedOutReadIsToldApartFromACutConnection)
{
    service.answer([](const httplib::Request&, httplib::Response& res) { GetParam().answer(res); });
    nlohmann::json out;
    auto err = holder();
    EXPECT_EQ(get(out, service.base(), "/slow", err, nullptr), GetParam().result);
    EXPECT_EQ(*err, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ReadFailures,
    ::testing::Values(
        SilenceCase{"silent_past_the_read_limit",
                    [](httplib::Response& res) {
                        std::this_thread::sleep_for(kAnswerReadLimit + 1s);
                        res.set_content(R"({"status":1})", "application/json");
                    },
                    1001 + 65, "服务器没有及时应答，请稍后重试"},
        SilenceCase{"cut_halfway",
                    [](httplib::Response& res) {
                        res.set_content_provider(100, "application/json",
                                                 [](size_t offset, size_t, httplib::DataSink& sink) {
                                                     return offset == 0 && sink.write(R"({"status":1,)", 12);
                                                 });
                    },
                    1001 + 4, "与服务器的连接中断了，请重试"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
