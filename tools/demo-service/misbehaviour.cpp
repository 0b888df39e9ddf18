/*
 * Parses the control document into a Misbehaviour, writes one back as JSON, keeps the current one
 * behind a mutex and applies it to answers. sendJson is the path for JSON answers: a huge answer
 * replaces everything; otherwise the answer is rewritten in a fixed order (prefixed shown texts,
 * forced status and message, lengthening, member replacement, first-member replacement), dumped or
 * swapped for a raw body and handed to sendBody. sendBody sends whole, or through a provider that
 * drips bytes or stops halfway. MisbehaviourSwitch::get returns a copy, so a request keeps one
 * consistent setting while another thread sets a new one.
 */
#include "misbehaviour.h"

#include <httplib.h>

#include <chrono>
#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>

namespace demo {

namespace {

// Turns any JSON type or range error into std::invalid_argument naming the key, so parsing reports
// a single kind of error.
template <typename T>
T member(const nlohmann::json& doc, const char* key)
{
    try {
        return doc.at(key).get<T>();
    } catch (const nlohmann::json::exception&) {
        throw std::invalid_argument(std::string("bad value for \"") + key + "\"");
    }
}

// The members of the answers whose text the program shows as it stands.
const std::set<std::string> kShownTexts = {"gamename", "orgname", "description", "desc",   "share_name",
                                           "address",  "email",   "qq",          "qq_group"};

void prefixShownTexts(nlohmann::json& node)
{
    if (node.is_object()) {
        for (auto& [key, value] : node.items()) {
            // Only string values under listed keys get the prefix; a listed key holding an object
            // or list is searched further.
            if (value.is_string() && kShownTexts.count(key))
                value = kHostileMarkup + value.get<std::string>();
            else
                prefixShownTexts(value);
        }
    } else if (node.is_array()) {
        for (auto& value : node)
            prefixShownTexts(value);
    }
}

// Gives every member named in `replaced`, in every object of `value`, the value given there.
void replaceMembers(nlohmann::json& value, const nlohmann::json& replaced)
{
    if (value.is_object()) {
        for (auto& item : value.items()) {
            const auto found = replaced.find(item.key());
            // A replaced value is not searched afterwards, so its own members stay as given.
            if (found != replaced.end())
                item.value() = *found;
            else
                replaceMembers(item.value(), replaced);
        }
    } else if (value.is_array()) {
        for (auto& element : value)
            replaceMembers(element, replaced);
    }
}

// Gives the first member named in `replaced`, depth first in `value`, the value given
// there, and takes the name out of `replaced`.
void replaceFirstMembers(nlohmann::json& value, nlohmann::json& replaced)
{
    // Stops the walk once every name has been used.
    if (replaced.empty())
        return;
    if (value.is_object()) {
        for (auto& item : value.items()) {
            const auto found = replaced.find(item.key());
            if (found != replaced.end()) {
                item.value() = *found;
                // Erasing the name makes it apply once; later members of that name keep their
                // values.
                replaced.erase(found);
            } else {
                replaceFirstMembers(item.value(), replaced);
            }
        }
    } else if (value.is_array()) {
        for (auto& element : value)
            replaceFirstMembers(element, replaced);
    }
}

// Numbers written as digits, keys the service hands out to be sent back (tickets: 16
// hexadecimal digits or more) and addresses (a path on the service, or scheme://) mean
// something beyond their text: lengthening them would only break the catalogue.
bool keepsItsMeaning(const std::string& text)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const size_t sign = text.rfind('-', 0) == 0 ? 1 : 0;
    // Example: "-42" and "7" keep their meaning; "-" alone has no digit after the sign and goes on
    // to the tests below.
    if (text.size() > sign && std::all_of(text.begin() + sign, text.end(), isDigit))
        return true;
    const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    // A run of 16 or more hex digits, such as "0123456789abcdef", is kept; a shorter one is not.
    if (text.size() >= 16 && std::all_of(text.begin(), text.end(), isHex))
        return true;
    // A text that starts with '/' or contains "://" is kept.
    return text.rfind('/', 0) == 0 || text.find("://") != std::string::npos;
}

// Lengthens the first string of each member name, depth first in `value` (a list's
// strings count under the list's name), by `filler`, and notes the name in `done`.
void lengthenFirstTexts(nlohmann::json& value, const std::string& name, const std::string& filler,
                        std::set<std::string>& done)
{
    if (value.is_object()) {
        // An object member passes its own name down; list elements below keep the list's name.
        for (auto& item : value.items())
            lengthenFirstTexts(item.value(), item.key(), filler, done);
    } else if (value.is_array()) {
        for (auto& element : value)
            lengthenFirstTexts(element, name, filler, done);
    } else if (value.is_string() && !done.count(name) && !keepsItsMeaning(value.get_ref<const std::string&>())) {
        // `done` holds names already lengthened, so only the first such string under each name
        // grows.
        value.get_ref<std::string&>() += filler;
        done.insert(name);
    }
}

// Words of Chinese and Latin letters, at least `bytes` long.
std::string fillerText(size_t bytes)
{
    const std::string word = " 超长的服务文字 Long-service-text";
    std::string text;
    text.reserve(bytes + word.size());
    // Whole words only, so the text can exceed `bytes` by less than one word; the reserve covers
    // that.
    while (text.size() < bytes)
        text += word;
    return text;
}

} // namespace

Misbehaviour misbehaviourFromJson(const nlohmann::json& doc)
{
    if (!doc.is_object())
        throw std::invalid_argument("the mode must be a JSON object");
    Misbehaviour m;
    // Each key is checked and read in the order items() visits them, and any unknown key fails the
    // whole document.
    for (const auto& item : doc.items()) {
        const std::string& key = item.key();
        if (key == "delay_ms") {
            m.delayMs = member<int>(doc, "delay_ms");
            if (m.delayMs < 0)
                throw std::invalid_argument("delay_ms must not be negative");
        } else if (key == "fail") {
            m.failPaths = member<std::map<std::string, int>>(doc, "fail");
            for (const auto& [path, status] : m.failPaths) {
                if (status < 100 || status > 599)
                    throw std::invalid_argument("fail status out of range for " + path);
            }
        } else if (key == "body") {
            m.rawBody = member<std::string>(doc, "body");
        } else if (key == "malformed_json") {
            // nlohmann::json objects visit keys in sorted order, so "malformed_json": true
            // overrides a "body" given alongside; false leaves rawBody as "body" set it.
            if (member<bool>(doc, "malformed_json"))
                m.rawBody = kMalformedJson;
        } else if (key == "status") {
            m.forcedStatus = member<long long>(doc, "status");
        } else if (key == "msg") {
            m.forcedMsg = member<std::string>(doc, "msg");
        } else if (key == "drop_mid_body") {
            m.dropMidBody = member<bool>(doc, "drop_mid_body");
        } else if (key == "ignore_range") {
            m.ignoreRange = member<bool>(doc, "ignore_range");
        } else if (key == "bytes_per_s") {
            m.bytesPerSecond = member<int>(doc, "bytes_per_s");
            if (m.bytesPerSecond < 0)
                throw std::invalid_argument("bytes_per_s must not be negative");
        } else if (key == "drip_ms") {
            m.dripMs = member<int>(doc, "drip_ms");
            if (m.dripMs < 0)
                throw std::invalid_argument("drip_ms must not be negative");
        } else if (key == "drip_paths") {
            m.dripPaths = member<std::map<std::string, int>>(doc, "drip_paths");
            for (const auto& [prefix, pause] : m.dripPaths) {
                // Each prefix must start with '/', and each pause must be 0 ms or more.
                if (prefix.empty() || prefix.front() != '/' || pause < 0)
                    throw std::invalid_argument("drip_paths takes path prefixes and pauses of 0 ms or more");
            }
        } else if (key == "huge_pictures") {
            m.hugePictures = hugePictureFromName(member<std::string>(doc, "huge_pictures"));
        } else if (key == "huge_answers") {
            m.hugeAnswers = hugeAnswerFromName(member<std::string>(doc, "huge_answers"));
        } else if (key == "endless_head") {
            m.endlessHead = endlessHeadFromName(member<std::string>(doc, "endless_head"));
        } else if (key == "oversized_files") {
            m.oversizedFiles = member<size_t>(doc, "oversized_files");
        } else if (key == "host_header") {
            m.hostHeader = member<std::string>(doc, "host_header");
        } else if (key == "hostile_names") {
            m.hostileNames = member<bool>(doc, "hostile_names");
        } else if (key == "replace") {
            // Must be an object, since replaceMembers looks names up in it.
            if (!item.value().is_object())
                throw std::invalid_argument("bad value for \"replace\"");
            m.replacedMembers = item.value();
        } else if (key == "lengthen") {
            m.lengthenBytes = member<size_t>(doc, "lengthen");
        } else if (key == "replace_first") {
            if (!item.value().is_object())
                throw std::invalid_argument("bad value for \"replace_first\"");
            m.replacedFirstMembers = item.value();
        } else {
            throw std::invalid_argument("unknown switch \"" + key + "\"");
        }
    }
    return m;
}

nlohmann::json misbehaviourToJson(const Misbehaviour& m)
{
    // Unset optional values are written as null below, so every key is always present.
    nlohmann::json doc = {{"delay_ms", m.delayMs},
                          {"fail", m.failPaths},
                          {"drop_mid_body", m.dropMidBody},
                          {"ignore_range", m.ignoreRange},
                          {"hostile_names", m.hostileNames},
                          {"bytes_per_s", m.bytesPerSecond},
                          {"drip_ms", m.dripMs},
                          {"drip_paths", m.dripPaths},
                          {"huge_pictures", hugePictureName(m.hugePictures)},
                          {"huge_answers", hugeAnswerName(m.hugeAnswers)},
                          {"endless_head", endlessHeadName(m.endlessHead)},
                          {"oversized_files", m.oversizedFiles}};
    doc["body"] = m.rawBody ? nlohmann::json(*m.rawBody) : nlohmann::json();
    doc["status"] = m.forcedStatus ? nlohmann::json(*m.forcedStatus) : nlohmann::json();
    doc["msg"] = m.forcedMsg ? nlohmann::json(*m.forcedMsg) : nlohmann::json();
    doc["host_header"] = m.hostHeader ? nlohmann::json(*m.hostHeader) : nlohmann::json();
    doc["replace"] = m.replacedMembers;
    doc["replace_first"] = m.replacedFirstMembers;
    doc["lengthen"] = m.lengthenBytes;
    return doc;
}

Misbehaviour MisbehaviourSwitch::get() const
{
    // The copy is made under the lock, so the caller never sees a half-set value.
    std::lock_guard lock(mutex_);
    return current_;
}

void MisbehaviourSwitch::set(Misbehaviour m)
{
    std::lock_guard lock(mutex_);
    current_ = std::move(m);
}

std::chrono::milliseconds answerDrip(const Misbehaviour& m, const std::string& path)
{
    size_t longest = 0;
    int pause = 0;
    for (const auto& [prefix, ms] : m.dripPaths) {
        // The longest matching prefix wins: for "/api/pics/1" with "/api" at 10 and "/api/pics" at
        // 200, the pause is 200 ms; with no match it is 0.
        if (prefix.size() > longest && path.compare(0, prefix.size(), prefix) == 0) {
            longest = prefix.size();
            pause = ms;
        }
    }
    return std::chrono::milliseconds(pause);
}

void sendJson(httplib::Response& res, nlohmann::json answer, const Misbehaviour& m)
{
    // A huge answer ignores every other switch applied here, the raw body included.
    if (m.hugeAnswers != HugeAnswer::None) {
        sendHugeAnswer(res, m.hugeAnswers);
        return;
    }
    if (m.hostileNames)
        prefixShownTexts(answer);
    // Only an object answer takes a forced status; its msg is removed, then set again only when a
    // message is forced.
    if (m.forcedStatus && answer.is_object()) {
        answer["status"] = *m.forcedStatus;
        answer.erase("msg");
        if (m.forcedMsg)
            answer["msg"] = *m.forcedMsg;
    }
    if (m.lengthenBytes > 0) {
        std::set<std::string> done;
        // Lengthening comes before replacement, so replaced values are sent exactly as given.
        lengthenFirstTexts(answer, {}, fillerText(m.lengthenBytes), done);
    }
    replaceMembers(answer, m.replacedMembers);
    // A copy, since replaceFirstMembers erases names it used and `m` is shared and const.
    nlohmann::json firstOnes = m.replacedFirstMembers;
    replaceFirstMembers(answer, firstOnes);
    if (m.hostHeader)
        res.set_header("Host", *m.hostHeader);
    std::string body = m.rawBody ? *m.rawBody
                                 : answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    sendBody(res, std::move(body), "application/json; charset=utf-8", m);
}

void sendBody(httplib::Response& res, std::string body, const std::string& contentType,
              const Misbehaviour& m)
{
    // Without dropping or dripping, the body goes out whole with a normal length.
    if (!m.dropMidBody && m.dripMs == 0) {
        res.set_content(std::move(body), contentType.c_str());
        return;
    }
    auto shared = std::make_shared<std::string>(std::move(body));
    // Dropping keeps the full Content-Length but sends only half: a 1000-byte body stops after 500
    // bytes.
    const size_t end = m.dropMidBody ? shared->size() / 2 : shared->size();
    const auto drip = std::chrono::milliseconds(m.dripMs);
    res.set_content_provider(
        shared->size(), contentType.c_str(),
        [shared, end, drip](size_t offset, size_t length, httplib::DataSink& sink) {
            if (offset >= end)
                return false; // closes the connection with the body unfinished
            size_t piece = std::min(length, end - offset);
            if (drip.count() > 0) {
                std::this_thread::sleep_for(drip);
                // While dripping, each call sleeps and then writes a single byte, so n bytes take
                // about n times dripMs.
                piece = 1;
            }
            return sink.write(shared->data() + offset, piece);
        });
}

} // namespace demo
