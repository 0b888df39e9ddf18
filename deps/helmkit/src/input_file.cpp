/*
 * Opens a regular file by path or by name inside an opened folder and reads it under a byte bound.
 * take() classifies the opener's result once. Any failure closes the descriptor and records a
 * ReadFailure, an errno and a text, after which read() returns nothing. read() counts the bytes it
 * gets and fails with TooLarge as soon as more than maxBytes have arrived, even from a file that
 * grew after opening; readAll loops over read(), and readFile wraps the result in a FileBytes.
 */
#include "helmkit/input_file.h"

#include "helmkit/regular_file.h"
#include "helmkit/strings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace helmkit {

namespace {

// readAll reads into a stack buffer of this size.
constexpr std::size_t kBlockSize = 64 * 1024;

bool isMissing(int error)
{
    // ENOTDIR means a component of the path is not a folder, so the file is counted as missing.
    return error == ENOENT || error == ENOTDIR;
}

} // namespace

InputFile::InputFile(const std::string& path, std::uint64_t maxBytes) : maxBytes_(maxBytes)
{
    take(openRegularFile(path.c_str(), O_RDONLY));
}

InputFile::InputFile(int folder, const std::string& name, std::uint64_t maxBytes) : maxBytes_(maxBytes)
{
    take(openRegularFileIn(folder, name.c_str(), O_RDONLY));
}

void InputFile::take(const OpenedFile& opened)
{
    if (!opened.isOpen()) {
        if (opened.notAFile() || opened.error == EISDIR)
            fail(ReadFailure::NotAFile, opened.error);
        else
            fail(isMissing(opened.error) ? ReadFailure::Missing : ReadFailure::Unreadable, opened.error);
        return;
    }
    fd_ = opened.fd;
    size_ = static_cast<std::uint64_t>(opened.size);
    // The size seen at open is checked first, so an oversized file fails without being read.
    if (size_ > maxBytes_)
        fail(ReadFailure::TooLarge, 0);
}

InputFile::InputFile(const std::wstring& path, std::uint64_t maxBytes) : InputFile(wideToUtf8(path), maxBytes) {}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), maxBytes_(other.maxBytes_),
      readSoFar_(other.readSoFar_), failure_(other.failure_), failureText_(std::move(other.failureText_)),
      error_(other.error_)
{
}

InputFile& InputFile::operator=(InputFile&& other) noexcept
{
    if (this != &other) {
        // The current state moves into `old`, whose destructor closes the previous descriptor; the
        // self-check keeps a self-move from closing its own descriptor.
        InputFile old(std::move(*this));
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        maxBytes_ = other.maxBytes_;
        readSoFar_ = other.readSoFar_;
        failure_ = other.failure_;
        failureText_ = std::move(other.failureText_);
        error_ = other.error_;
    }
    return *this;
}

void InputFile::fail(ReadFailure failure, int error)
{
    failure_ = failure;
    error_ = error;
    if (failure == ReadFailure::TooLarge)
        failureText_ = "larger than " + std::to_string(maxBytes_) + " bytes";
    else if (error != 0)
        failureText_ = std::strerror(error);
    else
        failureText_ = "not a regular file";
    // After any failure the descriptor is closed, so later reads return nothing.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// With maxBytes 10, readSoFar 4 and count 65536, count becomes 7; if all 7 bytes arrive, readSoFar
// is 11 and the read fails as TooLarge.
std::optional<std::size_t> InputFile::read(char* buffer, std::size_t count)
{
    if (fd_ < 0)
        return std::nullopt;
    // One byte past the bound tells a file that grew beyond it.
    if (const std::uint64_t left = maxBytes_ - readSoFar_; left < count)
        count = static_cast<std::size_t>(left + 1);
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, count);
        if (n >= 0) {
            readSoFar_ += static_cast<std::uint64_t>(n);
            if (readSoFar_ > maxBytes_) {
                fail(ReadFailure::TooLarge, 0);
                return std::nullopt;
            }
            return static_cast<std::size_t>(n);
        }
        // EINTR retries the read; any other error closes the file.
        if (errno != EINTR) {
            fail(ReadFailure::Unreadable, errno);
            return std::nullopt;
        }
    }
}

std::optional<std::string> InputFile::readAll()
{
    std::string bytes;
    // Reserves using the size seen at open, which is only a hint; the loop still reads until end
    // of file.
    if (fd_ >= 0 && size_ > readSoFar_)
        bytes.reserve(static_cast<std::size_t>(size_ - readSoFar_));
    char block[kBlockSize];
    for (;;) {
        const auto n = read(block, sizeof block);
        if (!n)
            return std::nullopt;
        // A zero-byte read is the end of file.
        if (*n == 0)
            return bytes;
        bytes.append(block, *n);
    }
}

int InputFile::release()
{
    // The caller now owns the descriptor; the destructor will not close it.
    return std::exchange(fd_, -1);
}

FileBytes readFile(const std::string& path, std::uint64_t maxBytes)
{
    InputFile file(path, maxBytes);
    FileBytes result;
    // On failure the bytes stay empty, and the failure fields tell why.
    if (auto bytes = file.readAll())
        result.bytes = std::move(*bytes);
    result.failure = file.failure();
    result.failureText = file.failureText();
    result.error = file.error();
    return result;
}

FileBytes readFile(const std::wstring& path, std::uint64_t maxBytes)
{
    return readFile(wideToUtf8(path), maxBytes);
}

} // namespace helmkit
