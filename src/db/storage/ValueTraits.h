#pragma once

#include "db/storage/SqlValue.h"
#include "db/storage/Statement.h"

#include <helmkit/strings.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace db::storage {

// A stored value that cannot be read as its member's type (a list column whose
// text is no JSON array of strings). The storage skips the row that holds it.
class UnreadableValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a member type is declared, bound and read back.
template <class T, class = void>
struct ValueTraits;

// Integers and bools: INTEGER; bools as 0 or 1.
template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_integral_v<T>>> {
    static constexpr SqlType type = SqlType::Integer;
    static SqlValue toSql(T value) { return static_cast<int64_t>(value); }
    static T read(const Statement& stmt, int column)
    {
        if constexpr (std::is_same_v<T, bool>)
            return stmt.columnInt(column) != 0;
        else
            return static_cast<T>(stmt.columnInt(column));
    }
};

template <>
struct ValueTraits<std::string> {
    static constexpr SqlType type = SqlType::Text;
    static SqlValue toSql(const std::string& value) { return value; }
    static std::string fromText(std::string text) { return text; }
    static std::string read(const Statement& stmt, int column) { return stmt.columnText(column); }
};

// Wide strings are stored as UTF-8 text.
template <>
struct ValueTraits<std::wstring> {
    static constexpr SqlType type = SqlType::Text;
    static SqlValue toSql(const std::wstring& value) { return helmkit::wideToUtf8(value); }
    static std::wstring fromText(const std::string& text) { return helmkit::utf8ToWide(text); }
    static std::wstring read(const Statement& stmt, int column) { return fromText(stmt.columnText(column)); }
};

// Lists of strings: declared BLOB, stored as compact JSON array text. A NULL value
// reads as an empty list; text that is no array of strings, or one beyond the bounds
// of a stored list (StoredJson.h), throws UnreadableValue saying why; writing a name
// that is not valid UTF-8 throws the JSON error.
template <>
struct ValueTraits<std::vector<std::string>> {
    static constexpr SqlType type = SqlType::Blob;
    static SqlValue toSql(const std::vector<std::string>& value);
    static std::vector<std::string> read(const Statement& stmt, int column);
};

} // namespace db::storage
