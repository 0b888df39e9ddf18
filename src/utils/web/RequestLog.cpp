#include "utils/web/RequestLog.h"

#include "utils/web/JsonDepth.h"

#include <fmt/format.h>

namespace {

bool isCredential(const std::string& name)
{
    return name == "password" || name == "ticket";
}

void maskCredentials(nlohmann::json& value)
{
    if (value.is_object()) {
        for (auto& [key, member] : value.items()) {
            if (isCredential(key))
                member = "***";
            else
                maskCredentials(member);
        }
    } else if (value.is_array()) {
        for (auto& element : value)
            maskCredentials(element);
    }
}

} // namespace

std::string paramsLogText(const std::multimap<std::string, std::string>& params)
{
    std::string line;
    for (const auto& [key, value] : params) {
        if (isCredential(key))
            continue;
        if (!line.empty())
            line += '&';
        line += key + '=' + value;
    }
    return "|params\t|" + line;
}

std::string formLogText(const std::vector<httplib::MultipartFormData>& items)
{
    std::string text = "|form\t|[";
    for (const auto& item : items) {
        text += "{name:" + item.name;
        if (item.content.size() > 50)
            text += fmt::format(" ,content:{} size", item.content.size());
        else if (!item.content.empty())
            text += " ,content:" + item.content;
        if (!item.content_type.empty())
            text += " ,contentType:" + item.content_type;
        if (!item.filename.empty())
            text += " ,filename:" + item.filename;
        text += "}, ";
    }
    return text + "]";
}

std::string maskedDump(const nlohmann::json& value, int indent)
{
    // Copying, masking and dumping each recurse once per level of nesting.
    if (jsondepth::valueNestsDeeperThan(value, jsondepth::kMaxAnswerDepth))
        return fmt::format("<{} nested more than {} levels deep, not dumped>", value.type_name(),
                           jsondepth::kMaxAnswerDepth);
    nlohmann::json copy = value;
    maskCredentials(copy);
    return copy.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}
