#pragma once

#include <cstddef>
#include <string>

namespace httplib {
struct Response;
}

namespace demo {

// JSON answers larger than any real answer, for tests of how a client copes. Each
// begins as an accepted answer whose list goes on and on.
enum class HugeAnswer {
    None,
    Declared, // a GiB whose Content-Length says so
    Endless,  // without end, chunked, with no length
    GzipBomb, // about 8 MiB of gzip (Content-Encoding) that inflates to 8 GiB
};

// The names the control document uses: "", "declared", "endless", "gzip_bomb". Throws
// std::invalid_argument for another name.
HugeAnswer hugeAnswerFromName(const std::string& name);
std::string hugeAnswerName(HugeAnswer kind);

// Answers with the answer of that kind (not None), sent as fast as the client takes it.
void sendHugeAnswer(httplib::Response& res, HugeAnswer kind);

// Answers with the file's bytes and then `extra` more without a length, the connection
// closed at the end: a transfer larger than the size the file's HEAD answer states.
void sendOversizedFile(httplib::Response& res, std::string bytes, std::size_t extra);

} // namespace demo
