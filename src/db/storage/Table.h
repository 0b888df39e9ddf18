#pragma once

#include "db/storage/TableSchema.h"
#include "db/storage/ValueTraits.h"

#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>

namespace db::storage {

// What reading a text column makes of its stored UTF-8 text.
using TextReading = std::string (*)(const std::string& stored);

struct Constraints {
    bool primaryKey = false;
    const char* defaultValue = nullptr; // SQL literal, e.g. "1"
    // Applied to the text of a text column each time it is read; the stored value
    // stays as it is. Null: the text as stored.
    TextReading reading = nullptr;
};

inline constexpr Constraints primaryKey{true, nullptr};

constexpr Constraints defaultValue(const char* literal)
{
    return Constraints{false, literal};
}

constexpr Constraints readAs(TextReading reading)
{
    return Constraints{false, nullptr, reading};
}

// One column: its name and the row member it maps to.
template <class Row, class T>
struct Column {
    using Value = T;
    const char* name;
    T Row::*member;
    Constraints constraints;
};

template <class Row, class T>
constexpr Column<Row, T> column(const char* name, T Row::*member, Constraints constraints = {})
{
    return Column<Row, T>{name, member, constraints};
}

// A table definition: its name and its columns in table order.
template <class Row, class... Ts>
class Table {
public:
    constexpr Table(const char* name, Column<Row, Ts>... columns)
        : name_(name), columns_(columns...)
    {
    }

    const char* name() const { return name_; }
    static constexpr size_t columnCount() { return sizeof...(Ts); }

    template <class F>
    void forEachColumn(F&& f) const
    {
        std::apply([&](const auto&... c) { (f(c), ...); }, columns_);
    }

    // The column mapped to member; a member without a column is a programming error.
    template <class T>
    const Column<Row, T>& columnOf(T Row::*member) const
    {
        const Column<Row, T>* found = nullptr;
        forEachColumn([&](const auto& c) {
            if constexpr (std::is_same_v<typename std::decay_t<decltype(c)>::Value, T>) {
                if (c.member == member)
                    found = &c;
            }
        });
        if (!found)
            throw std::logic_error(std::string("member without a column in table ") + name_);
        return *found;
    }

    template <class T>
    const char* columnName(T Row::*member) const
    {
        return columnOf(member).name;
    }

    // The position of the primary-key column in table order; 0 without one.
    int primaryKeyIndex() const
    {
        int index = 0;
        int found = 0;
        forEachColumn([&](const auto& c) {
            if (c.constraints.primaryKey)
                found = index;
            ++index;
        });
        return found;
    }

    TableSchema schema() const
    {
        TableSchema s{name_, {}};
        forEachColumn([&](const auto& c) {
            using Value = typename std::decay_t<decltype(c)>::Value;
            ColumnSchema col{c.name, ValueTraits<Value>::type, c.constraints.primaryKey, std::nullopt};
            if (c.constraints.defaultValue)
                col.defaultValue = c.constraints.defaultValue;
            s.columns.push_back(std::move(col));
        });
        return s;
    }

private:
    const char* name_;
    std::tuple<Column<Row, Ts>...> columns_;
};

// A column's value as the row's member: a text column's text as its constraints read it.
template <class T>
T readColumn(const Statement& stmt, int index, const Constraints& constraints)
{
    if constexpr (requires { ValueTraits<T>::fromText(std::string()); }) {
        if (constraints.reading)
            return ValueTraits<T>::fromText(constraints.reading(stmt.columnText(index)));
    }
    return ValueTraits<T>::read(stmt, index);
}

// Specialised once per row type with `static const auto& table()`.
template <class Row>
struct TableDefinition;

template <class Row>
const auto& tableOf()
{
    return TableDefinition<Row>::table();
}

// The type of a row's primary key member `id`.
template <class Row>
using IdOf = decltype(Row::id);

} // namespace db::storage
