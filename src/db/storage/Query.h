/*
 * Builds the tail of a SELECT for one row type: where, orderBy, limit and offset record pieces,
 * then clauses() gives the SQL text and params() gives the values for its placeholders in the same
 * order. Column names come from the row's table definition and are quoted, and no value goes into
 * the text.
 */
#pragma once

#include "db/storage/Connection.h"
#include "db/storage/Table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace db::storage {

enum class Cmp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
enum class Order { Ascending, Descending };

// WHERE, ORDER BY, LIMIT and OFFSET of a select on Row's table. Conditions are
// joined with AND; every value is a bound parameter.
template <class Row>
class Query {
public:
    // The value is first converted to the member's own type, so it binds as that column's SQL
    // value; each call adds one more ANDed condition.
    template <class T, class V>
    Query& where(T Row::*member, Cmp cmp, const V& value)
    {
        conditions_.push_back(quoteIdentifier(tableOf<Row>().columnName(member)) + cmpText(cmp) + "?");
        params_.push_back(ValueTraits<T>::toSql(static_cast<T>(value)));
        return *this;
    }

    template <class T>
    Query& orderBy(T Row::*member, Order order = Order::Ascending)
    {
        // Only one ordering is kept: a later call replaces the earlier one.
        orderBy_ = quoteIdentifier(tableOf<Row>().columnName(member))
            + (order == Order::Ascending ? " ASC" : " DESC");
        return *this;
    }

    Query& limit(int64_t count)
    {
        limit_ = count;
        return *this;
    }

    Query& offset(int64_t count)
    {
        offset_ = count;
        return *this;
    }

    // The clauses to append after "SELECT ... FROM table", and their parameters.
    std::string clauses() const
    {
        std::string sql;
        for (size_t i = 0; i < conditions_.size(); ++i)
            sql += (i == 0 ? " WHERE " : " AND ") + conditions_[i];
        if (!orderBy_.empty())
            sql += " ORDER BY " + orderBy_;
        // SQLite needs a LIMIT before an OFFSET, so one is written whenever either is set;
        // params() then binds -1 for an unset limit, which SQLite reads as no limit.
        if (limit_ || offset_)
            sql += " LIMIT ?";
        if (offset_)
            sql += " OFFSET ?";
        return sql;
    }

    std::vector<SqlValue> params() const
    {
        std::vector<SqlValue> all = params_;
        // Appended after the condition values so the order matches the placeholders: one
        // condition, no limit and offset 20 give {value, -1, 20}.
        if (limit_ || offset_)
            all.emplace_back(limit_.value_or(-1));
        if (offset_)
            all.emplace_back(*offset_);
        return all;
    }

private:
    static const char* cmpText(Cmp cmp)
    {
        switch (cmp) {
        case Cmp::Equal: return " = ";
        case Cmp::NotEqual: return " <> ";
        case Cmp::Less: return " < ";
        case Cmp::LessEqual: return " <= ";
        case Cmp::Greater: return " > ";
        case Cmp::GreaterEqual: return " >= ";
        }
        return " = ";
    }

    std::vector<std::string> conditions_;
    std::vector<SqlValue> params_;
    std::string orderBy_;
    std::optional<int64_t> limit_;
    std::optional<int64_t> offset_;
};

} // namespace db::storage
