#pragma once

#include <filesystem>

namespace demo {

struct TestCertificates {
    std::filesystem::path authority;   // the test certificate authority (PEM), for clients to trust
    std::filesystem::path certificate; // the listener's certificate for 127.0.0.1 and localhost
    std::filesystem::path privateKey;
};

// Makes a fresh test certificate authority and a listener certificate signed by it in
// `folder`. Throws std::runtime_error when OpenSSL fails.
TestCertificates makeTestCertificates(const std::filesystem::path& folder);

} // namespace demo
