/*
 * Checks JSON text read from the database with nlohmann's SAX parser, so nothing is built beyond
 * what is kept. readStoredList accepts only one flat array of strings within the byte and entry
 * bounds, and throws UnreadableValue naming the first reason it refused. boundedJsonText returns
 * the stored text unchanged when it parses within the byte and depth bounds, and "[]" otherwise.
 */
#include "db/storage/StoredJson.h"

#include "db/storage/ValueTraits.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace db::storage {

namespace {

using Json = nlohmann::json;

// Takes the strings of one array and refuses anything else the moment it comes: the
// parser stops at the first refusal, so a text of nested brackets costs two of them.
class StringListReader : public nlohmann::json_sax<Json> {
public:
    explicit StringListReader(std::vector<std::string>& out) : out_(out) {}

    const std::string& refusal() const { return refusal_; }

    bool start_array(std::size_t) override
    {
        // Only the outermost array is allowed; any array inside it is refused.
        if (opened_)
            return refuse("a list inside the list");
        opened_ = true;
        return true;
    }
    bool end_array() override { return true; }
    bool string(string_t& value) override
    {
        // A bare top-level string is refused, because strings are taken only once the array is
        // open.
        if (!opened_)
            return refuse("a string where a list belongs");
        // Checked before adding, so a list holds at most kStoredListEntries strings.
        if (out_.size() == kStoredListEntries)
            return refuse("more than " + std::to_string(kStoredListEntries) + " entries");
        // The parser's string is moved into the list rather than copied.
        out_.push_back(std::move(value));
        return true;
    }
    bool null() override { return refuse("null in the list"); }
    bool boolean(bool) override { return refuse("a boolean in the list"); }
    bool number_integer(number_integer_t) override { return refuse("a number in the list"); }
    bool number_unsigned(number_unsigned_t) override { return refuse("a number in the list"); }
    bool number_float(number_float_t, const string_t&) override { return refuse("a number in the list"); }
    bool binary(binary_t&) override { return refuse("binary data in the list"); }
    bool start_object(std::size_t) override { return refuse("an object in the list"); }
    bool key(string_t&) override { return refuse("an object in the list"); }
    bool end_object() override { return refuse("an object in the list"); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        // Syntax errors, such as an empty or truncated text, arrive here too and become the
        // refusal text.
        return refuse(error.what());
    }

private:
    bool refuse(std::string why)
    {
        // Only the first reason is kept, so a later parse_error cannot replace the refusal that
        // stopped parsing.
        if (refusal_.empty())
            refusal_ = std::move(why);
        return false;
    }

    std::vector<std::string>& out_;
    bool opened_ = false;
    std::string refusal_;
};

// Accepts any JSON value that nests no deeper than kStoredJsonDepth, keeping nothing.
class DepthCheck : public nlohmann::json_sax<Json> {
public:
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool start_object(std::size_t) override { return open(); }
    bool end_object() override { return close(); }
    bool key(string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // Fails the first open that goes past the bound: with a bound of 2, "[[1]]" passes and
    // "[[[1]]]" stops at its third bracket.
    bool open() { return ++depth_ <= kStoredJsonDepth; }
    bool close()
    {
        // Closing never fails, and the depth falls back so sibling containers are counted afresh.
        --depth_;
        return true;
    }

    int depth_ = 0;
};

} // namespace

std::vector<std::string> readStoredList(const std::string& text)
{
    // The size bound is checked before parsing, so oversized text is never walked.
    if (text.size() > kStoredJsonBytes)
        throw UnreadableValue("a list of " + std::to_string(text.size()) + " bytes, more than "
                              + std::to_string(kStoredJsonBytes));
    std::vector<std::string> list;
    StringListReader reader(list);
    if (!Json::sax_parse(text, &reader))
        throw UnreadableValue("no list of strings: " + reader.refusal());
    return list;
}

std::string boundedJsonText(const std::string& stored)
{
    DepthCheck check;
    // Size is checked first so oversized text is not parsed; text that fails to parse or nests too
    // deep gives "[]" instead of an error.
    if (stored.size() <= kStoredJsonBytes && Json::sax_parse(stored, &check))
        return stored;
    return "[]";
}

} // namespace db::storage
