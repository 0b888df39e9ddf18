#pragma once

#include "db/storage/Connection.h"
#include "db/storage/Query.h"
#include "db/storage/SchemaSync.h"
#include "db/storage/SqliteError.h"
#include "db/storage/Table.h"
#include "db/storage/Transaction.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace db::storage {

// A row that a read skipped: its table, its primary key as text, the column that
// could not be read and why.
struct UnreadableRow {
    std::string table;
    std::string key;
    std::string column;
    std::string error;
};

// Typed storage over one SQLite file. Row types are known through their
// TableDefinition; SQL text is built only from those definitions and every value
// is a bound parameter. Not thread-safe by itself: callers serialise access.
class Storage {
public:
    using UnreadableRowHandler = std::function<void(const UnreadableRow&)>;

    explicit Storage(const std::string& utf8Path) : connection_(utf8Path) {}

    // Told of every row a read skips, on the reading thread, with the caller's
    // serialisation held; none by default.
    void setUnreadableRowHandler(UnreadableRowHandler handler) { onUnreadableRow_ = std::move(handler); }

    const std::string& path() const { return connection_.path(); }

    // Brings each table up to its definition, in the order given. The tables of a
    // file that can only be read may lack declared columns (SchemaSync.h): reads give
    // those their fill value, and writes of whole rows or of such a column fail as
    // every write of that file does (SQLITE_READONLY). A query's conditions and order
    // must name columns the file has.
    template <class... Rows>
    void sync_schema()
    {
        (fillColumns(tableOf<Rows>().name(), syncTable(connection_, tableOf<Rows>().schema())), ...);
    }

    // Inserts the row, or overwrites every declared column of the row with its id.
    // Columns the definition does not know keep their values.
    template <class Row>
    void replace(const Row& row)
    {
        const auto& table = tableOf<Row>();
        refuseWriteOfFilledColumns(table.name());
        static const std::string sql = upsertSql(table);
        auto stmt = connection_.reuse(sql);
        int index = 1;
        table.forEachColumn([&](const auto& c) {
            using Value = typename std::decay_t<decltype(c)>::Value;
            stmt->bind(index++, ValueTraits<Value>::toSql(row.*(c.member)));
        });
        stmt->run();
    }

    // The selected rows. A row with a value that cannot be read (UnreadableValue) is
    // left out and told to the unreadable-row handler; the others are read on.
    template <class Row>
    std::vector<Row> get_all(const Query<Row>& query = Query<Row>())
    {
        const auto& table = tableOf<Row>();
        auto stmt = prepareSelect(selectList(table), query);
        std::vector<Row> rows;
        while (stmt->step()) {
            Row row{};
            int index = 0;
            const char* column = nullptr;
            try {
                table.forEachColumn([&](const auto& c) {
                    using Value = typename std::decay_t<decltype(c)>::Value;
                    column = c.name;
                    row.*(c.member) = readColumn<Value>(*stmt, index++, c.constraints);
                });
            } catch (const UnreadableValue& e) {
                if (onUnreadableRow_)
                    onUnreadableRow_({table.name(), stmt->columnText(table.primaryKeyIndex()), column, e.what()});
                continue;
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // The row with that primary key, or null.
    template <class Row>
    std::unique_ptr<Row> get_pointer(const IdOf<Row>& id)
    {
        auto rows = get_all(Query<Row>().where(&Row::id, Cmp::Equal, id).limit(1));
        if (rows.empty())
            return nullptr;
        return std::make_unique<Row>(std::move(rows.front()));
    }

    // One column of the selected rows.
    template <class Row, class T>
    std::vector<T> select(T Row::*member, const Query<Row>& query)
    {
        const auto& table = tableOf<Row>();
        const auto& column = table.columnOf(member);
        auto stmt = prepareSelect(selectedColumn(table.name(), column.name), query);
        std::vector<T> values;
        while (stmt->step())
            values.push_back(readColumn<T>(*stmt, 0, column.constraints));
        return values;
    }

    // One column of the selected rows, none for a value that cannot be read
    // (UnreadableValue): unlike get_all, no row is left out.
    template <class Row, class T>
    std::vector<std::optional<T>> selectReadable(T Row::*member, const Query<Row>& query)
    {
        const auto& table = tableOf<Row>();
        const auto& column = table.columnOf(member);
        auto stmt = prepareSelect(selectedColumn(table.name(), column.name), query);
        std::vector<std::optional<T>> values;
        while (stmt->step()) {
            try {
                values.emplace_back(readColumn<T>(*stmt, 0, column.constraints));
            } catch (const UnreadableValue&) {
                values.emplace_back(std::nullopt);
            }
        }
        return values;
    }

    // Sets one column of the row with that primary key; its other columns are
    // neither read nor written, so a row that a read would skip changes too.
    template <class Row, class T>
    void update(const IdOf<Row>& id, T Row::*member, const T& value)
    {
        const auto& table = tableOf<Row>();
        if (filledColumn(table.name(), table.columnName(member)))
            refuseWriteOfFilledColumns(table.name());
        auto stmt = connection_.reuse("UPDATE " + quoteIdentifier(table.name()) + " SET "
                                      + quoteIdentifier(table.columnName(member)) + " = ? WHERE "
                                      + quoteIdentifier(table.columnName(&Row::id)) + " = ?");
        stmt->bind(1, ValueTraits<T>::toSql(value));
        stmt->bind(2, ValueTraits<IdOf<Row>>::toSql(id));
        stmt->run();
    }

    template <class Row>
    void remove(const IdOf<Row>& id)
    {
        const auto& table = tableOf<Row>();
        auto stmt = connection_.reuse("DELETE FROM " + quoteIdentifier(table.name()) + " WHERE "
                                      + quoteIdentifier(table.columnName(&Row::id)) + " = ?");
        stmt->bind(1, ValueTraits<IdOf<Row>>::toSql(id));
        stmt->run();
    }

    // Deletes the rows with those primary keys (integers) in one statement, however
    // many there are: the keys go bound as one JSON array.
    template <class Row>
    void remove_ids(const std::vector<IdOf<Row>>& ids)
    {
        static_assert(std::is_integral_v<IdOf<Row>>, "keys written as JSON numbers");
        const auto& table = tableOf<Row>();
        std::string list = "[";
        for (const auto& id : ids)
            list += (list.size() > 1 ? "," : "") + std::to_string(id);
        list += "]";
        auto stmt = connection_.reuse("DELETE FROM " + quoteIdentifier(table.name()) + " WHERE "
                                      + quoteIdentifier(table.columnName(&Row::id))
                                      + " IN (SELECT value FROM json_each(?))");
        stmt->bind(1, list);
        stmt->run();
    }

    template <class Row>
    void remove_all()
    {
        connection_.reuse("DELETE FROM " + quoteIdentifier(tableOf<Row>().name()))->run();
    }

    Transaction transaction() { return Transaction(connection_); }

    Connection& connection() { return connection_; }

private:
    void fillColumns(const std::string& table, std::vector<FilledColumn> columns)
    {
        if (!columns.empty())
            filled_[table] = std::move(columns);
    }

    const FilledColumn* filledColumn(const std::string& table, const std::string& column) const
    {
        const auto found = filled_.find(table);
        if (found == filled_.end())
            return nullptr;
        for (const auto& c : found->second) {
            if (c.name == column)
                return &c;
        }
        return nullptr;
    }

    // A write that would name a column the file lacks fails as any write of the
    // read-only file does.
    void refuseWriteOfFilledColumns(const std::string& table) const
    {
        if (filled_.count(table))
            throwReadOnly("write " + table);
    }

    // A column as a SELECT names it: its fill value where the file lacks it.
    std::string selectedColumn(const std::string& table, const char* column) const
    {
        if (const FilledColumn* filled = filledColumn(table, column))
            return filled->literal + " AS " + quoteIdentifier(column);
        return quoteIdentifier(column);
    }

    template <class Table>
    std::string selectList(const Table& table) const
    {
        std::string list;
        table.forEachColumn(
            [&](const auto& c) { list += (list.empty() ? "" : ", ") + selectedColumn(table.name(), c.name); });
        return list;
    }

    template <class Table>
    static std::string upsertSql(const Table& table)
    {
        std::string names;
        std::string marks;
        std::string updates;
        std::string key;
        table.forEachColumn([&](const auto& c) {
            const std::string name = quoteIdentifier(c.name);
            names += (names.empty() ? "" : ", ") + name;
            marks += marks.empty() ? "?" : ", ?";
            if (c.constraints.primaryKey)
                key = name;
            else
                updates += (updates.empty() ? "" : ", ") + name + " = excluded." + name;
        });
        return "INSERT INTO " + quoteIdentifier(table.name()) + " (" + names + ") VALUES (" + marks
            + ") ON CONFLICT (" + key + ") DO UPDATE SET " + updates;
    }

    template <class Row>
    ReusedStatement prepareSelect(const std::string& columns, const Query<Row>& query)
    {
        auto stmt = connection_.reuse("SELECT " + columns + " FROM " + quoteIdentifier(tableOf<Row>().name())
                                      + query.clauses());
        int index = 1;
        for (const auto& value : query.params())
            stmt->bind(index++, value);
        return stmt;
    }

    Connection connection_;
    UnreadableRowHandler onUnreadableRow_;
    std::map<std::string, std::vector<FilledColumn>> filled_;  // table -> the columns it lacks
};

} // namespace db::storage
