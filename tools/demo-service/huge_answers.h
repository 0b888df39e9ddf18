#pragma once

#include <cstddef>
#include <string>

namespace httplib {
struct Response;
}

namespace demo {

// JSON answers larger than any real answer, for tests of how a client copes. Each
// begins as an accepted answer whose list goes on and on, or holds more than any.
enum class HugeAnswer {
    None,
    Declared,   // a GiB whose Content-Length says so
    Endless,    // without end, chunked, with no length
    GzipBomb,   // about 8 MiB of gzip (Content-Encoding) that inflates to 8 GiB
    LongHead,   // an accepted answer of a few bytes behind a MiB of header lines
    TinyValues, // 16 MiB less a KiB, whose list holds one "0" after the other
    LongTexts,  // 16 MiB less a KiB, whose list holds texts of 64 KiB
};

// The names the control document uses: "", "declared", "endless", "gzip_bomb",
// "long_head", "tiny_values", "long_texts". Throws std::invalid_argument for another name.
HugeAnswer hugeAnswerFromName(const std::string& name);
std::string hugeAnswerName(HugeAnswer kind);

// Answers with the answer of that kind (not None), sent as fast as the client takes it.
void sendHugeAnswer(httplib::Response& res, HugeAnswer kind);

// Heads that never end, which only a server writing its answers' bytes itself can send
// (the plain listener): a header line without end, or header lines without end.
enum class EndlessHead { None, Line, Lines };

// The names the control document uses: "", "line", "lines". Throws
// std::invalid_argument for another name.
EndlessHead endlessHeadFromName(const std::string& name);
std::string endlessHeadName(EndlessHead kind);

// The head's first bytes, and the piece repeated after them without end.
std::string endlessHeadStart(EndlessHead kind);
std::string endlessHeadPiece(EndlessHead kind);

// Answers with the file's bytes and then `extra` more without a length, the connection
// closed at the end: a transfer larger than the size the file's HEAD answer states.
void sendOversizedFile(httplib::Response& res, std::string bytes, std::size_t extra);

} // namespace demo
