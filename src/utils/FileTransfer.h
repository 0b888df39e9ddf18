#pragma once

#include <cstdint>
#include <functional>
#include <string>

// One GET of a file into its partial file, resumed from the partial file's size
// with a range request. Redirects are followed, never from https to http;
// certificates are verified against the system's store. The body is read from the
// socket in large blocks (httpread/Client.h) and written to the partial file a
// block at a time. Every byte of an answer is counted: its head may take
// httpread::kMaxHeadBytes, a body that is not kept (an error page) kMaxAnswerBytes,
// and a file's body no more than a head's worth between two pieces it hands over to
// be written; past them the transfer fails with the client's error kAnswerTooLarge.
// A transfer belongs to the request group in force on the thread that runs it
// (helmkit/request_watch.h): the group's cancel cuts it short wherever it waits
// (also while it connects), and a transfer of a cancelled group never starts. It has no overall deadline: a large file takes its time, and each connect,
// read and write has its limit. Nor does it write more than the file's announced
// size, whatever the server sends.
class FileTransfer {
public:
    FileTransfer() = default;
    FileTransfer(const FileTransfer&) = delete;
    FileTransfer& operator=(const FileTransfer&) = delete;

    struct Request {
        std::string base;          // scheme://host:port
        std::string path;
        std::wstring partialPath;  // opened for appending at `offset`, emptied when 0
        int64_t offset = 0;        // bytes already in the partial file
        int64_t total = 0;         // the size the file was announced with: the partial
                                   // file never grows past it
    };

    enum class Outcome {
        Complete,      // 200 or 206 and the body arrived whole
        HttpStatus,    // another status: `status` and `text` (the reason phrase)
        NetworkError,  // no complete answer: `errorCode`, and `text` the client's error text (for the log)
        Cancelled,     // the progress callback answered false, or the group was cancelled
        OpenFailed,    // the partial file cannot be opened: `writeError`
        WriteFailed,   // the partial file cannot be written: `writeError`
        BadRange,      // a 206 whose Content-Range does not start at the offset
        PastTotal,     // the answer said, or its body went on to show, that the file is
                       // larger than `total`: nothing past it was written
    };

    struct Result {
        Outcome outcome = Outcome::NetworkError;
        int status = 0;
        std::string text;
        int errorCode = 0;   // the client's error number for NetworkError (TransportErrors.h: a
                             // read that waited the whole read limit is kReadTimedOut)
        int writeError = 0;  // the system's error number (errno) for OpenFailed and WriteFailed
    };

    // current and total of this response's body; false cancels.
    using Progress = std::function<bool(uint64_t current, uint64_t total)>;

    // `restarted` runs when a 200 answers a range request: the partial file has been
    // emptied and the body starts from byte 0. Runs on the calling thread.
    Result run(const Request& request, const Progress& progress, const std::function<void()>& restarted);
};
