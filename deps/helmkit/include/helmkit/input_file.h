#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Reading a file the program did not write itself: a settings or INI file, a
// registry hive, an archive, a picture, a stored answer. Only a regular file is
// read (links followed); a folder, FIFO, device or socket in its place is refused
// before anything reads from it, and the file is opened without waiting, so a
// FIFO put there between the look and the open is not waited on either. Nothing
// beyond the caller's size bound is read. Every failure is a result, never an
// exception; its text is for a log line. Any thread.
namespace helmkit {

struct OpenedFile;

// Why a file could not be read.
enum class ReadFailure {
    None,
    Missing,    // nothing at the path, or a folder on the way to it is missing
    NotAFile,   // a folder, FIFO, device or socket
    TooLarge,   // more bytes than the bound
    Unreadable, // the system refused the open or a read (no permission, an I/O error)
};

// A regular file open for reading, or why it is not; closed with the object.
class InputFile {
public:
    // Opens the file at the path (UTF-8, or wide); a file larger than maxBytes is
    // refused.
    InputFile(const std::string& path, std::uint64_t maxBytes);
    InputFile(const std::wstring& path, std::uint64_t maxBytes);
    // The file of that name in the open folder (a descriptor), never through a link.
    InputFile(int folder, const std::string& name, std::uint64_t maxBytes);
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The descriptor (close-on-exec), -1 when the file is not open.
    int fd() const { return fd_; }
    // The size when it was opened.
    std::uint64_t size() const { return size_; }

    ReadFailure failure() const { return failure_; }
    // Why the file could not be opened or read, for a log line ("Is a directory",
    // "larger than 1048576 bytes", "Permission denied"); empty while all is well.
    const std::string& failureText() const { return failureText_; }
    // The system's error number of the failure (errno; EISDIR for a folder); 0 when
    // the system reported none (a FIFO or device, a file too large) or all is well.
    int error() const { return error_; }

    // Reads up to `count` bytes from the current position: the number read, 0 at the
    // end; nothing after a failure (a read error, or bytes beyond the bound when the
    // file grew), which failure() then tells.
    std::optional<std::size_t> read(char* buffer, std::size_t count);
    // Everything from the current position to the end.
    std::optional<std::string> readAll();

    // Hands the descriptor to a new owner (which closes it); the object is closed.
    int release();

private:
    void take(const OpenedFile& opened);
    void fail(ReadFailure failure, int error);

    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t maxBytes_ = 0;
    std::uint64_t readSoFar_ = 0;
    ReadFailure failure_ = ReadFailure::None;
    std::string failureText_;
    int error_ = 0;
};

// A whole file read as InputFile reads it.
struct FileBytes {
    std::string bytes;
    ReadFailure failure = ReadFailure::None;
    std::string failureText; // as InputFile::failureText
    int error = 0;           // as InputFile::error

    explicit operator bool() const { return failure == ReadFailure::None; }
};

FileBytes readFile(const std::string& path, std::uint64_t maxBytes);
FileBytes readFile(const std::wstring& path, std::uint64_t maxBytes);

} // namespace helmkit
