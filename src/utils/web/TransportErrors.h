#pragma once

#include <httplib.h>

#include <QString>

#include <chrono>
#include <string>

// Failures that the HTTP library has no number for, numbered after its own so that
// they travel wherever its errors do (result codes 1001 + n, download failures).
// An answer that passed the size any answer may have (AnswerReading.h).
inline constexpr httplib::Error kAnswerTooLarge = static_cast<httplib::Error>(64);
// A read that waited the client's whole read limit and nothing came.
inline constexpr httplib::Error kReadTimedOut = static_cast<httplib::Error>(65);

// What an error status of an answer says, as the user is told it.
enum class HttpStatusKind { NotThere, Refused, ServerError, Other };
HttpStatusKind httpStatusKind(int status);

// The library's own text for a failure of the HTTP library ("Failed to read
// connection" for a dropped connection), in place of its short names, for the log.
// Numbers outside the table give "Unknown".
std::string transportErrorText(httplib::Error error);

// The same failure in words for the user, in the window's language (translation
// context "TransportErrors"): the server cannot be reached, the connection was cut,
// it did not answer in time, its answer was too large, no secure connection could be
// made. Any thread.
QString transportErrorMessage(httplib::Error error);

// Tells a read that timed out from a cut connection, which the HTTP library reports
// alike (Error::Read): a read error after nothing arrived for the whole read limit is
// a time-out. Note each arrival (the answer's head, each piece of its body) as it
// comes; the clock starts with the object, before the request is sent.
class ReadSilence {
public:
    explicit ReadSilence(std::chrono::milliseconds readLimit);

    void arrived();

    // kReadTimedOut for a read error after the silence, else the error as it is.
    httplib::Error judged(httplib::Error error) const;

private:
    using Clock = std::chrono::steady_clock;
    std::chrono::milliseconds readLimit_;
    Clock::time_point lastArrival_;
};
