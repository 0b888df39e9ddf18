/*
 * Implements the readers for text, int64, double and bool members. Each checks the JSON type of
 * the value before storing it and throws nlohmann's type_error 302 or out_of_range 406 on a
 * mismatch, so the templates in Readers.h and every record's from_json raise one form of error.
 */
#include "utils/web/apifox/Readers.h"

#include <servicetext/ServiceText.h>

#include <limits>
#include <string>

namespace apifox {

namespace {

[[noreturn]] void throwOutOfRange(const nlohmann::json& value)
{
    // The value is handed to the exception as its context; 406 is the code these readers use for a
    // number that does not fit.
    throw nlohmann::json::out_of_range::create(
        406, "number " + value.dump() + " does not fit a 64-bit integer", &value);
}

} // namespace

void throwWrongType(const nlohmann::json& value, const char* expected)
{
    throw nlohmann::json::type_error::create(
        302, std::string("type must be ") + expected + ", but is " + value.type_name(), &value);
}

void readValue(const nlohmann::json& value, std::string& out)
{
    if (!value.is_string()) {
        throwWrongType(value, "string");
    }
    // The text is stored as servicetext::bounded gives it back, not as the raw JSON string.
    out = servicetext::bounded(value.get_ref<const std::string&>());
}

void readValue(const nlohmann::json& value, int64_t& out)
{
    switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
        out = value.get<int64_t>();
        return;
    case nlohmann::json::value_t::number_unsigned: {
        const auto number = value.get<uint64_t>();
        // An unsigned number above INT64_MAX, e.g. 9223372036854775808, has no int64 form and is
        // refused.
        if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            throwOutOfRange(value);
        }
        out = static_cast<int64_t>(number);
        return;
    }
    case nlohmann::json::value_t::number_float: {
        // 2^63 is exact as a double; the negated test also refuses NaN.
        constexpr double limit = 9223372036854775808.0;
        const double number = value.get<double>();
        // Only values in [-2^63, 2^63) pass; 1.9 then reads as 1 and -1.9 as -1, while infinities
        // and NaN fail the test and throw.
        if (!(number >= -limit && number < limit)) {
            throwOutOfRange(value);
        }
        out = static_cast<int64_t>(number);
        return;
    }
    default:
        // Strings, booleans, null, arrays and objects all end here.
        throwWrongType(value, "number");
    }
}

void readValue(const nlohmann::json& value, double& out)
{
    if (!value.is_number()) {
        throwWrongType(value, "number");
    }
    // Integer and unsigned JSON numbers are accepted too and converted to double.
    out = value.get<double>();
}

void readValue(const nlohmann::json& value, bool& out)
{
    if (!value.is_boolean()) {
        throwWrongType(value, "boolean");
    }
    out = value.get<bool>();
}

} // namespace apifox
