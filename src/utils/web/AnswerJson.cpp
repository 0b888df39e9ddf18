#include "utils/web/AnswerJson.h"

#include "utils/web/JsonDepth.h"

#include <fmt/format.h>

namespace answerjson {

namespace {

using Json = nlohmann::json;

// Builds the value as the library's own parser does, counting what it is handed and
// refusing, by the exception the parser throws for other faults, the first value past
// the bound and the first array or object nested past the depth. (The library's
// parser with a callback looks through a list for a dropped value at the end of every
// object in it, so that a list of many small objects cost a time that grew with their
// square.)
class CountingParser {
public:
    explicit CountingParser(Json& result) : dom(result) {}

    bool null() { return counted() && dom.null(); }
    bool boolean(bool value) { return counted() && dom.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return counted() && dom.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return counted() && dom.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& text)
    {
        return counted() && dom.number_float(value, text);
    }
    bool string(Json::string_t& value) { return counted() && dom.string(value); }
    bool binary(Json::binary_t& value) { return counted() && dom.binary(value); }
    bool key(Json::string_t& name) { return counted() && dom.key(name); }
    bool start_object(std::size_t members) { return opened() && dom.start_object(members); }
    bool end_object() { return closed() && dom.end_object(); }
    bool start_array(std::size_t elements) { return opened() && dom.start_array(elements); }
    bool end_array() { return closed() && dom.end_array(); }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error)
    {
        return dom.parse_error(position, token, error);
    }

private:
    bool counted()
    {
        if (++values > kMaxAnswerValues)
            throw Json::out_of_range::create(406, fmt::format("answer holding more than {} values", kMaxAnswerValues),
                                             nullptr);
        return true;
    }
    // `depth` counts the arrays and objects around the one that starts.
    bool opened()
    {
        if (depth >= jsondepth::kMaxAnswerDepth)
            throw Json::out_of_range::create(
                406, fmt::format("answer nested more than {} levels deep", jsondepth::kMaxAnswerDepth), nullptr);
        ++depth;
        return counted();
    }
    bool closed()
    {
        --depth;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom;
    std::size_t values = 0;
    std::size_t depth = 0;
};

} // namespace

nlohmann::json parse(std::string_view text)
{
    Json result;
    CountingParser parser(result);
    Json::sax_parse(text, &parser);
    return result;
}

} // namespace answerjson
