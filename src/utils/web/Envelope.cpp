#include "utils/web/Envelope.h"

#include <fmt/format.h>

#include <cmath>

namespace envelope {

bool usesStatusEnvelope(const std::string& hostHeader, const std::string& clientApiBase)
{
    return clientApiBase.size() >= hostHeader.size()
        && clientApiBase.compare(clientApiBase.size() - hostHeader.size(), hostHeader.size(), hostHeader) == 0;
}

long long number(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    case nlohmann::json::value_t::number_integer:
        return value.get<long long>();
    case nlohmann::json::value_t::number_unsigned:
        return static_cast<long long>(value.get<unsigned long long>());
    case nlohmann::json::value_t::number_float:
        return static_cast<long long>(std::trunc(value.get<double>()));
    default:
        throw nlohmann::json::type_error::create(
            302, fmt::format("type must be number, but is {}", value.type_name()), &value);
    }
}

int result(const nlohmann::json& answer, bool statusEnvelope, std::string& text)
{
    const char* key = statusEnvelope ? "status" : "code";
    if (!answer.is_object() || !answer.contains(key))
        return 1;
    const int code = static_cast<int>(number(answer.at(key)));
    if (code == 1)
        return code;
    const auto msg = answer.find("msg");
    if (statusEnvelope && msg != answer.end())
        text = msg->get<std::string>();  // throws for a msg that is no string
    else
        text = fmt::format("未知异常[{}]", code);
    return code;
}

} // namespace envelope
