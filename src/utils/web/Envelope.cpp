/*
 * Reads the success result that an accepted JSON answer reports about itself. usesStatusEnvelope
 * compares the answer's Host header with the client-API base to choose which member carries the
 * result. result then reads that member through number, which folds booleans, integers and floats
 * into one int range check. For a failure it also hands back the answer's bounded msg as the
 * explanation.
 */
#include "utils/web/Envelope.h"

#include "utils/BlankText.h"

#include <servicetext/ServiceText.h>

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace envelope {

bool usesStatusEnvelope(const std::string& hostHeader, const std::string& clientApiBase)
{
    return clientApiBase.size() >= hostHeader.size()
        && clientApiBase.compare(clientApiBase.size() - hostHeader.size(), hostHeader.size(), hostHeader) == 0;
}

int number(const nlohmann::json& value)
{
    // Every numeric case is widened to long long first, so that a single range check below guards
    // the narrowing to int.
    long long n = 0;
    switch (value.type()) {
    case nlohmann::json::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    case nlohmann::json::value_t::number_integer:
        n = value.get<long long>();
        break;
    case nlohmann::json::value_t::number_unsigned:
        // Values above LLONG_MAX are clamped rather than cast, so they cannot wrap to a negative
        // number; 2^64-1 becomes LLONG_MAX and is then refused as out of range.
        n = static_cast<long long>(std::min<unsigned long long>(value.get<unsigned long long>(), LLONG_MAX));
        break;
    // Example: -2.7 truncates to -2, while 3e9 passes the clamp unchanged and is then refused by
    // the int range check.
    case nlohmann::json::value_t::number_float:
        // Clamped first: converting a double beyond the integer's range is undefined.
        n = static_cast<long long>(std::trunc(std::clamp(value.get<double>(), -1e18, 1e18)));
        break;
    default:
        // Thrown as nlohmann's own exception types, so a caller that catches
        // nlohmann::json::exception handles these like parsing failures.
        throw nlohmann::json::type_error::create(
            302, fmt::format("type must be number, but is {}", value.type_name()), &value);
    }
    if (n < INT_MIN || n > INT_MAX)
        throw nlohmann::json::out_of_range::create(406, fmt::format("number {} beyond the result range", value.dump()),
                                                   &value);
    return static_cast<int>(n);
}

int result(const nlohmann::json& answer, bool statusEnvelope, std::string& text)
{
    const char* key = statusEnvelope ? "status" : "code";
    if (!answer.is_object() || !answer.contains(key))
        return 1;
    const int code = number(answer.at(key));
    // Success returns before `text` is touched, so the caller's string keeps whatever it held; the
    // missing-member case above does the same.
    if (code == 1)
        return code;
    const auto msg = answer.find("msg");
    // Cleared for every failure, so a failure without a usable msg leaves `text` empty for the
    // caller to word.
    text.clear();
    // The code envelope never reads msg, so its failures always come back with empty text.
    if (statusEnvelope && msg != answer.end()) {
        const std::string& said = msg->get_ref<const std::string&>();  // throws for a msg that is no string
        if (!isBlank(QString::fromStdString(said)))
            text = servicetext::bounded(said);
    }
    return code;
}

} // namespace envelope
