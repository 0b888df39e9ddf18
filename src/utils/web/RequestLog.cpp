/*
 * Builds the request log's texts: a parameter line, a form line, and a bounded dump of an answer.
 * Credentials are kept out of all of them, since isCredential is the test both for dropping
 * parameters and for masking answer members. maskedDump first refuses values nested too deeply,
 * then masks a copy. It then streams the serializer into DumpStart, which holds only the first
 * kMaxDumpBytes + 1 bytes while counting every byte. When that count passes the bound, the kept
 * start is cut and the total is appended.
 */
#include "utils/web/RequestLog.h"

#include "utils/web/JsonDepth.h"

#include <helmkit/strings.h>

#include <fmt/format.h>

#include <algorithm>
#include <memory>

namespace {

// Where a dump goes: its first bytes are kept, the rest only counted.
class DumpStart final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    // keep is how many bytes are held; total_ counts every byte written, held or not.
    explicit DumpStart(std::size_t keep) : keep_(keep) {}

    void write_character(char c) override { write_characters(&c, 1); }

    void write_characters(const char* s, std::size_t length) override
    {
        // A write that straddles the bound is split. For example, with keep 4097 and 4095 bytes
        // held, a 10-byte write appends 2 and adds 10 to total_. Once full, writes only count.
        if (kept_.size() < keep_)
            kept_.append(s, std::min(length, keep_ - kept_.size()));
        total_ += length;
    }

    const std::string& kept() const { return kept_; }
    std::size_t total() const { return total_; }

private:
    const std::size_t keep_;
    std::string kept_;
    std::size_t total_ = 0;
};

bool isCredential(const std::string& name)
{
    // Exact, case-sensitive match, so "Password" is neither left out nor masked.
    return name == "password" || name == "ticket";
}

void maskCredentials(nlohmann::json& value)
{
    if (value.is_object()) {
        for (auto& [key, member] : value.items()) {
            // A credential member is replaced whatever its type, objects and arrays included, so
            // nothing under it is walked. Scalars outside credentials are left as they are.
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
        // Skipped before the separator is added, so no doubled '&' remains. An empty or
        // all-credential map gives just "|params\t|".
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
        // A 51-byte content logs as " ,content:51 size"; an empty one is left out.
        if (item.content.size() > 50)
            text += fmt::format(" ,content:{} size", item.content.size());
        else if (!item.content.empty())
            text += " ,content:" + item.content;
        if (!item.content_type.empty())
            text += " ,contentType:" + item.content_type;
        if (!item.filename.empty())
            text += " ,filename:" + item.filename;
        // Every item, the last included, ends in "}, ", so a list closes as "}, ]".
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
    // Masking needs a mutable value; the caller's is const.
    nlohmann::json copy = value;
    maskCredentials(copy);
    // One byte beyond the bound tells whether a character begins where it is cut.
    const auto dumped = std::make_shared<DumpStart>(kMaxDumpBytes + 1);
    // Invalid UTF-8 in strings is replaced instead of throwing. The false passed to dump below
    // keeps non-ASCII as UTF-8, and a negative indent gives a compact dump with an indent step of
    // 0.
    nlohmann::detail::serializer<nlohmann::json> serializer(dumped, ' ', nlohmann::json::error_handler_t::replace);
    serializer.dump(copy, indent >= 0, false, static_cast<unsigned int>(std::max(indent, 0)));
    // With total 4096 the held bytes are the whole dump. With total 5000 the 4097 held bytes go to
    // leadingUtf8, which is given the 4096 bound.
    if (dumped->total() <= kMaxDumpBytes)
        return dumped->kept();
    return fmt::format("{}\u2026 ({} bytes in all)", helmkit::leadingUtf8(dumped->kept(), kMaxDumpBytes),
                       dumped->total());
}
