#include "db/storage/SchemaSync.h"

#include "db/storage/Transaction.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace db::storage {

namespace {

// One column as the file has it (PRAGMA table_info).
struct ExistingColumn {
    std::string name;
    std::string type;
    bool notNull = false;
    std::optional<std::string> defaultValue;
    // True for each column that is part of the file's primary key.
    bool primaryKey = false;
};

bool tableExists(Connection& connection, const std::string& name)
{
    auto stmt = connection.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    stmt.bind(1, name);
    return stmt.step();
}

std::vector<ExistingColumn> existingColumns(Connection& connection, const std::string& table)
{
    // notnull is quoted because it is an SQL keyword; ordering by cid keeps the file's column
    // order.
    auto stmt = connection.prepare(
        "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid");
    stmt.bind(1, table);
    std::vector<ExistingColumn> columns;
    while (stmt.step()) {
        ExistingColumn c{stmt.columnText(0), stmt.columnText(1), stmt.columnInt(2) != 0, std::nullopt,
                         stmt.columnInt(4) != 0};
        if (!stmt.isNull(3))
            c.defaultValue = stmt.columnText(3);
        columns.push_back(std::move(c));
    }
    return columns;
}

std::string declaredColumnSql(const ColumnSchema& c)
{
    // Every declared column is NOT NULL; its default is appended as raw SQL text, so it must
    // already be a valid literal.
    std::string sql = quoteIdentifier(c.name) + " " + sqlTypeName(c.type);
    if (c.primaryKey)
        sql += " PRIMARY KEY";
    sql += " NOT NULL";
    if (c.defaultValue)
        sql += " DEFAULT " + *c.defaultValue;
    return sql;
}

// A kept column is declared again as the file has it, except that NOT NULL is
// dropped when there is no default to satisfy it.
std::string keptColumnSql(const ExistingColumn& c)
{
    std::string sql = quoteIdentifier(c.name);
    // A column with no type in the file stays untyped, as SQLite allows.
    if (!c.type.empty())
        sql += " " + c.type;
    if (c.notNull && c.defaultValue)
        sql += " NOT NULL";
    if (c.defaultValue)
        sql += " DEFAULT " + *c.defaultValue;
    return sql;
}

std::string createTableSql(const std::string& name, const TableSchema& table,
                           const std::vector<ExistingColumn>& kept)
{
    std::string sql = "CREATE TABLE " + quoteIdentifier(name) + " (";
    for (size_t i = 0; i < table.columns.size(); ++i)
        sql += (i ? ", " : "") + declaredColumnSql(table.columns[i]);
    for (const auto& c : kept)
        sql += ", " + keptColumnSql(c);
    return sql + ")";
}

const ExistingColumn* findColumn(const std::vector<ExistingColumn>& columns, const std::string& name)
{
    const auto it = std::find_if(columns.begin(), columns.end(), [&](const auto& c) { return c.name == name; });
    return it == columns.end() ? nullptr : &*it;
}

std::vector<ExistingColumn> keptColumns(const TableSchema& table, const std::vector<ExistingColumn>& existing)
{
    // The existing columns whose names the declaration lacks, in the file's order.
    std::vector<ExistingColumn> kept;
    for (const auto& c : existing) {
        const bool declared = std::any_of(table.columns.begin(), table.columns.end(),
                                          [&](const auto& d) { return d.name == c.name; });
        if (!declared)
            kept.push_back(c);
    }
    return kept;
}

bool needsRebuild(const TableSchema& table, const std::vector<ExistingColumn>& existing,
                  const std::vector<ExistingColumn>& kept)
{
    // Rebuild when the key differs: a column is in the file's key but not the declared one, or the
    // reverse.
    for (const auto& c : existing) {
        const auto declared = std::find_if(table.columns.begin(), table.columns.end(),
                                           [&](const auto& d) { return d.name == c.name; });
        const bool wantKey = declared != table.columns.end() && declared->primaryKey;
        if (c.primaryKey != wantKey)
            return true;
    }
    for (const auto& d : table.columns) {
        // A declared key column that the file lacks cannot be added in place, because SQLite's ADD
        // COLUMN refuses a PRIMARY KEY column.
        if (d.primaryKey && !findColumn(existing, d.name))
            return true;
    }
    // A kept column that is NOT NULL with no default would fail every insert that names only
    // declared columns.
    return std::any_of(kept.begin(), kept.end(), [](const auto& c) { return c.notNull && !c.defaultValue; });
}

std::string fillLiteral(const ColumnSchema& c)
{
    // The result never leaves a NULL in a column that is added or copied, for any declared type.
    return c.defaultValue ? *c.defaultValue : typeDefaultLiteral(c.type);
}

void addMissingColumns(Connection& connection, const TableSchema& table,
                       const std::vector<ExistingColumn>& existing)
{
    for (const auto& c : table.columns) {
        if (findColumn(existing, c.name))
            continue;
        // SQLite refuses ADD COLUMN with NOT NULL unless a non-NULL default is given, and
        // fillLiteral supplies that default.
        connection.execute("ALTER TABLE " + quoteIdentifier(table.name) + " ADD COLUMN "
                           + quoteIdentifier(c.name) + " " + sqlTypeName(c.type) + " NOT NULL DEFAULT "
                           + fillLiteral(c));
        SPDLOG_INFO("db: added column {}.{}", table.name, c.name);
    }
}

// The value a declared column takes from an old row: its own value (NULL filled
// with the fill literal), the fill literal when the column is new, and for a new
// primary key the row's rowid.
std::string copyExpression(const ColumnSchema& c, const std::vector<ExistingColumn>& existing)
{
    if (!findColumn(existing, c.name))
        return c.primaryKey ? "rowid" : fillLiteral(c);
    if (c.primaryKey)
        return quoteIdentifier(c.name);
    return "COALESCE(" + quoteIdentifier(c.name) + ", " + fillLiteral(c) + ")";
}

void rebuild(Connection& connection, const TableSchema& table, const std::vector<ExistingColumn>& existing,
             const std::vector<ExistingColumn>& kept)
{
    // The new table gets the old name plus a suffix and takes the old name only after the old
    // table is dropped.
    const std::string rebuilt = table.name + "_orvane_rebuild";
    connection.execute(createTableSql(rebuilt, table, kept));

    std::string targets;
    std::string sources;
    // Declared columns come first in both lists, then the kept columns copied unchanged, so each
    // source lines up with its target by position.
    for (const auto& c : table.columns) {
        targets += (targets.empty() ? "" : ", ") + quoteIdentifier(c.name);
        sources += (sources.empty() ? "" : ", ") + copyExpression(c, existing);
    }
    for (const auto& c : kept) {
        targets += ", " + quoteIdentifier(c.name);
        sources += ", " + quoteIdentifier(c.name);
    }
    connection.execute("INSERT INTO " + quoteIdentifier(rebuilt) + " (" + targets + ") SELECT " + sources
                       + " FROM " + quoteIdentifier(table.name));
    // The drop comes only after every row has been copied into the new table.
    connection.execute("DROP TABLE " + quoteIdentifier(table.name));
    connection.execute("ALTER TABLE " + quoteIdentifier(rebuilt) + " RENAME TO " + quoteIdentifier(table.name));
    SPDLOG_INFO("db: rebuilt table {} keeping its rows", table.name);
}

// The declared columns an existing table lacks, when adding them is the only change
// it needs; none when it needs another (it is missing, or must be rebuilt).
std::optional<std::vector<FilledColumn>> onlyMissingColumns(Connection& connection, const TableSchema& table)
{
    if (!tableExists(connection, table.name))
        return std::nullopt;
    const auto existing = existingColumns(connection, table.name);
    // Also nullopt when the table exists but needs a rebuild; an empty vector means nothing is
    // missing.
    if (needsRebuild(table, existing, keptColumns(table, existing)))
        return std::nullopt;
    std::vector<FilledColumn> missing;
    for (const auto& c : table.columns) {
        if (!findColumn(existing, c.name))
            missing.push_back({c.name, fillLiteral(c)});
    }
    return missing;
}

} // namespace

std::vector<FilledColumn> syncTable(Connection& connection, const TableSchema& table)
{
    // A read-only file gets no writes when adding columns is all it needs; otherwise it goes on to
    // the same writes as any other file.
    if (connection.isReadOnly()) {
        if (auto missing = onlyMissingColumns(connection, table)) {
            for (const auto& c : *missing)
                SPDLOG_WARN("db: the file cannot be written; column {}.{} is read as {}", table.name, c.name,
                            c.literal);
            return std::move(*missing);
        }
    }
    Transaction transaction(connection);
    if (!tableExists(connection, table.name)) {
        connection.execute(createTableSql(table.name, table, {}));
    } else {
        const auto existing = existingColumns(connection, table.name);
        const auto kept = keptColumns(table, existing);
        // A rebuild also creates the missing columns, so only one of these two branches runs.
        if (needsRebuild(table, existing, kept))
            rebuild(connection, table, existing, kept);
        else
            addMissingColumns(connection, table, existing);
    }
    transaction.commit();
    // A writable file now has every declared column, so nothing needs a fill value.
    return {};
}

} // namespace db::storage
