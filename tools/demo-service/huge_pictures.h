#pragma once

#include <string>

namespace httplib {
struct Response;
}

namespace demo {

// Picture answers larger than any real picture, for tests of how a client copes.
enum class HugePicture {
    None,
    Declared,   // a GiB of bytes whose Content-Length says so
    Undeclared, // a GiB of bytes, chunked, with no length
    Endless,    // bytes without end, chunked, with no length
    Vast,       // a real PNG of a few MiB that declares 30000 x 30000 pixels
    Inside,     // a real PNG of a few hundred KiB, 8016 x 8016 pixels: just inside the
                // bounds of a picture the client decodes
};

// The names the control document uses: "", "declared", "undeclared", "endless",
// "vast", "inside". Throws std::invalid_argument for another name.
HugePicture hugePictureFromName(const std::string& name);
std::string hugePictureName(HugePicture kind);

// Answers with the picture of that kind (not None), sent as fast as the client takes it.
void sendHugePicture(httplib::Response& res, HugePicture kind);

} // namespace demo
