#pragma once

#include "huge_answers.h"
#include "huge_pictures.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
struct Response;
}

namespace demo {

// A JSON text cut off in the middle of a member.
inline constexpr const char* kMalformedJson = "{\"status\":1,\"msg\":\"cut of";

// Put in front of every name and text the program shows as it stands (game names and
// descriptions, emulator and module descriptions, the sharer, the contacts, the release
// notes): markup that a display taking it for rich text would turn bold, into a link,
// and into a picture read from a local file.
inline constexpr const char* kHostileMarkup =
    "<b>Hostile</b><img src=\"file:///etc/passwd\"><a href=\"http://127.0.0.1/\">link</a> ";

// Ways in which the service misbehaves on purpose, so that tests can see how a client
// copes. The default value behaves.
struct Misbehaviour {
    int delayMs = 0;                          // every answer waits this long
    std::map<std::string, int> failPaths;     // request path (or "*") -> HTTP status
    std::optional<std::string> rawBody;       // replaces every JSON answer's text
    std::optional<long long> forcedStatus;    // replaces "status" of every JSON answer
    std::optional<std::string> forcedMsg;     // "msg" given with forcedStatus (none: no msg)
    bool dropMidBody = false;                 // close the connection halfway through a body
    bool ignoreRange = false;                 // answer range requests with the whole file
    int bytesPerSecond = 0;                   // downloads go out no faster than this (0: no limit)
    int dripMs = 0;                           // JSON answers go out one byte every this many ms
    std::map<std::string, int> dripPaths;     // request path prefix -> ms before each byte of
                                              // the whole answer, headers included (plain http)
    HugePicture hugePictures = HugePicture::None; // every picture answer is one of these
    HugeAnswer hugeAnswers = HugeAnswer::None; // every JSON answer is one of these
    EndlessHead endlessHead = EndlessHead::None; // every answer of the plain listener
                                              // (control answers aside) is this head
    size_t oversizedFiles = 0;                // every download's GET sends this many bytes
                                              // more than its file, without a length
    std::optional<std::string> hostHeader;    // a "Host" header on every JSON answer
    bool hostileNames = false;                // shown texts begin with kHostileMarkup
    nlohmann::json replacedMembers = nlohmann::json::object(); // member name -> the value it
                                              // takes wherever a JSON answer has it, at any depth
    nlohmann::json replacedFirstMembers = nlohmann::json::object(); // member name -> the value
                                              // only the first member of that name in each JSON
                                              // answer takes (depth first, lists in order)
    size_t lengthenBytes = 0;                 // the first string of each member name in each
                                              // JSON answer (depth first, a list's strings under
                                              // the list's name) gets this many bytes of words
                                              // after its text; digits, tickets and
                                              // addresses stay
};

// Reads the control document
//   {"delay_ms":N, "fail":{"/path":404}, "body":"...", "malformed_json":true,
//    "status":-9, "msg":"...", "drop_mid_body":true, "ignore_range":true, "host_header":"x",
//    "hostile_names":true, "bytes_per_s":N, "drip_ms":N, "drip_paths":{"/files/":N},
//    "huge_pictures":"declared"|"undeclared"|"endless"|"vast"|...|"png_texts" (huge_pictures.h),
//    "huge_answers":"declared"|"endless"|"gzip_bomb"|"long_head"|"tiny_values"|"long_texts",
//    "endless_head":"line"|"lines", "oversized_files":N,
//    "replace":{"count":"2147483647","gamename":"..."}, "replace_first":{"gamename":"..."},
//    "lengthen":N}
// Absent members keep their defaults. Throws std::invalid_argument on a member of the
// wrong type or an unknown member, so that a typo in a test does not pass silently.
Misbehaviour misbehaviourFromJson(const nlohmann::json& doc);
nlohmann::json misbehaviourToJson(const Misbehaviour& m);

// The switch shared by every connection thread.
class MisbehaviourSwitch {
public:
    Misbehaviour get() const;
    void set(Misbehaviour m);

private:
    mutable std::mutex mutex_;
    Misbehaviour current_;
};

// The pause before each byte of the whole answer to a request for the path: that of
// the longest prefix in dripPaths the path begins with; zero when none.
std::chrono::milliseconds answerDrip(const Misbehaviour& m, const std::string& path);

// Sends a JSON answer shaped by the switches: hostile names, forced status, lengthened
// texts, replaced members, replaced body, Host header, connection dropped halfway, dripping.
void sendJson(httplib::Response& res, nlohmann::json answer, const Misbehaviour& m);

// Sends a body; with dropMidBody only its first half goes out before the connection
// closes; with dripMs it goes out one byte at a time, dripMs apart (after the headers,
// which say its whole length).
void sendBody(httplib::Response& res, std::string body, const std::string& contentType,
              const Misbehaviour& m);

} // namespace demo
