/*
 * Builds the oversized answers and endless heads that the demo service sends when its mode asks
 * for them. A name from the control document maps to an enum value by its index in a name table,
 * and back. sendHugeAnswer turns a value into a response in one of several ways: pieces computed
 * from the offset alone and streamed with or without a length, a gzip member built once and sent
 * unchanged, a mass of header lines, or a list filled to just under the answer bound.
 * sendOversizedFile streams a file's bytes and then zeros beyond them.
 */
#include "huge_answers.h"

#include <hostile/compressed.h>
#include <httplib.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace demo {

namespace {

// Index i is HugeAnswer value i, so this order must match the enum's; the empty name at index 0
// reads as None.
constexpr std::array kNames = {"", "declared", "endless", "gzip_bomb", "long_head", "tiny_values", "long_texts"};
constexpr std::array kHeadNames = {"", "line", "lines"};
constexpr std::size_t kGiB = std::size_t(1) << 30;
constexpr std::size_t kInflatedBlock = std::size_t(1) << 20;
// 8192 blocks of 1 MiB each, so the member inflates to 8 GiB after the answer's start.
constexpr std::size_t kInflatedBlocks = 8 * 1024; // 8 GiB

// Every huge answer opens with these bytes, so a client first sees a well-formed start before the
// list grows past any bound.
const std::string kAnswerStart = "{\"status\":1,\"msg\":\"\",\"data\":[";
// Just under the size any answer may have.
constexpr std::size_t kNearlyAnAnswerBound = (std::size_t(16) << 20) - 1024;

// The answer's bytes from `offset` on: its start, then "0," without end.
std::string answerPiece(std::size_t offset, std::size_t length)
{
    std::string piece;
    piece.reserve(length);
    // Each byte comes from its absolute offset, so each call carries on where the last one stopped
    // without shared state. Past the start, even distances give '0' and odd ones ','; with this
    // 29-byte start, offset 29 gives '0' and offset 30 gives ','.
    for (std::size_t at = offset; piece.size() < length; ++at)
        piece += at < kAnswerStart.size() ? kAnswerStart[at] : ((at - kAnswerStart.size()) % 2 == 0 ? '0' : ',');
    return piece;
}

bool sendAnswerPiece(std::size_t offset, std::size_t total, httplib::DataSink& sink)
{
    // Returning false at or past `total` ends the provider; for Endless the total is SIZE_MAX.
    if (offset >= total)
        return false;
    // At most 64 KiB per call; the sink's result tells whether the client still takes bytes.
    const std::string piece = answerPiece(offset, std::min<std::size_t>(64 << 10, total - offset));
    return sink.write(piece.data(), piece.size());
}

// A gzip member: the answer's start, then blocks of "0," repeated.
std::string gzipBomb()
{
    std::string block;
    // 524288 pairs of "0," make one inflated block of exactly 1 MiB.
    for (std::size_t i = 0; i < kInflatedBlock / 2; ++i)
        block += "0,";
    return hostile::compressedRepeats(hostile::Wrapper::Gzip, kAnswerStart, block, kInflatedBlocks, std::string());
}

// An accepted answer of kNearlyAnAnswerBound bytes whose list repeats the element.
std::string fullList(const std::string& element)
{
    std::string answer = kAnswerStart + element;
    // Reserving the whole bound up front keeps the appends from reallocating millions of times.
    answer.reserve(kNearlyAnAnswerBound);
    // A further ",element" is added only while it and the closing "]}" still fit, so the result
    // never exceeds kNearlyAnAnswerBound. For "0" each step adds 2 bytes.
    while (answer.size() + 1 + element.size() + 2 <= kNearlyAnAnswerBound)
        answer += "," + element;
    return answer + "]}";
}

} // namespace

// Linear search over the table; the match's position is the enum value.
HugeAnswer hugeAnswerFromName(const std::string& name)
{
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (name == kNames[i])
            return static_cast<HugeAnswer>(i);
    }
    throw std::invalid_argument("huge_answers takes \"declared\", \"endless\", \"gzip_bomb\", \"long_head\", "
                                "\"tiny_values\" or \"long_texts\"");
}

std::string hugeAnswerName(HugeAnswer kind)
{
    // at() throws std::out_of_range for a value outside the table.
    return kNames.at(static_cast<std::size_t>(kind));
}

void sendHugeAnswer(httplib::Response& res, HugeAnswer kind)
{
    constexpr const char* kType = "application/json; charset=utf-8";
    switch (kind) {
    case HugeAnswer::None:
        break;
    case HugeAnswer::Declared:
        // A Content-Length of a full GiB; the server calls the provider with growing offsets until
        // that many bytes went out.
        res.set_content_provider(kGiB, kType, [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            return sendAnswerPiece(offset, kGiB, sink);
        });
        break;
    case HugeAnswer::Endless:
        // Chunked with no length, and a total no stream reaches, so pieces keep coming while the
        // client reads.
        res.set_chunked_content_provider(kType, [](std::size_t offset, httplib::DataSink& sink) {
            return sendAnswerPiece(offset, SIZE_MAX, sink);
        });
        break;
    case HugeAnswer::GzipBomb: {
        // Built on the first GzipBomb request and kept for later ones; the lambdas use this static
        // without capturing it.
        static const auto bomb = std::make_shared<const std::string>(gzipBomb());
        // Sent through a provider with a length, which the server compresses no further.
        res.set_header("Content-Encoding", "gzip");
        res.set_content_provider(bomb->size(), kType, [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // Copies from the offset, clipped to what is left of the member.
            return sink.write(bomb->data() + offset, std::min(length, bomb->size() - offset));
        });
        break;
    }
    case HugeAnswer::LongHead:
        // 1024 header lines of 1000 bytes of value each, about a MiB of head in front of an empty
        // list.
        for (int line = 0; line < 1024; ++line)
            res.set_header("X-Filler-" + std::to_string(line), std::string(1000, 'x'));
        res.set_content(kAnswerStart + "]}", kType);
        break;
    case HugeAnswer::TinyValues: {
        static const std::string list = fullList("0");
        res.set_content(list, kType);
        break;
    }
    case HugeAnswer::LongTexts: {
        // Each element is a quoted text of 64 KiB, so the list holds about 255 of them.
        static const std::string list = fullList("\"" + std::string(std::size_t(64) << 10, 'x') + "\"");
        res.set_content(list, kType);
        break;
    }
    }
}

EndlessHead endlessHeadFromName(const std::string& name)
{
    for (std::size_t i = 0; i < kHeadNames.size(); ++i) {
        if (name == kHeadNames[i])
            return static_cast<EndlessHead>(i);
    }
    throw std::invalid_argument("endless_head takes \"line\" or \"lines\"");
}

std::string endlessHeadName(EndlessHead kind)
{
    return kHeadNames.at(static_cast<std::size_t>(kind));
}

std::string endlessHeadStart(EndlessHead kind)
{
    // For Line the head ends inside an open header value, which the piece then extends; for Lines,
    // whole header lines are repeated.
    return kind == EndlessHead::Line ? "HTTP/1.1 200 OK\r\nX-Endless: " : "HTTP/1.1 200 OK\r\n";
}

std::string endlessHeadPiece(EndlessHead kind)
{
    return kind == EndlessHead::Line ? "endless" : "X-Endless: a header line of many\r\n";
}

void sendOversizedFile(httplib::Response& res, std::string bytes, std::size_t extra)
{
    auto file = std::make_shared<const std::string>(std::move(bytes));
    // A saturating sum: a 10-byte file with extra of SIZE_MAX - 5 gets SIZE_MAX instead of a
    // wrapped small total.
    const std::size_t total = extra > SIZE_MAX - file->size() ? SIZE_MAX : file->size() + extra;
    // No length is given, so the end of the body is marked by sink.done() at `total`.
    res.set_content_provider("application/octet-stream", [file, total](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= total) {
            sink.done();
            return true;
        }
        if (offset < file->size())
            return sink.write(file->data() + offset, std::min<std::size_t>(64 << 10, file->size() - offset));
        static const std::string zeros(std::size_t(64) << 10, '\0');
        // After the file, zeros fill up to `total`, clipped on the last piece.
        return sink.write(zeros.data(), std::min(zeros.size(), total - offset));
    });
}

} // namespace demo
