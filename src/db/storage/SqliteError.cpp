/*
 * Carries SQLite result codes in std::system_error under one shared error category, adding either
 * the connection's last message or SQLite's text for the code.
 */
#include "db/storage/SqliteError.h"

#include <sqlite3.h>

#include <string>

namespace db::storage {

namespace {

class SqliteCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "sqlite"; }
    std::string message(int code) const override { return sqlite3_errstr(code); }
};

} // namespace

const std::error_category& sqliteCategory()
{
    // There is one static instance, so every error carries the same category object and comparing
    // categories works.
    static const SqliteCategory category;
    return category;
}

void throwSqliteError(sqlite3* db, int resultCode, std::string_view context)
{
    std::string what(context);
    // Without a connection, only the context is kept as the message.
    if (db) {
        what += ": ";
        what += sqlite3_errmsg(db);
    }
    throw std::system_error(resultCode, sqliteCategory(), what);
}

void throwReadOnly(std::string_view context)
{
    throw std::system_error(SQLITE_READONLY, sqliteCategory(),
                            std::string(context) + ": " + sqlite3_errstr(SQLITE_READONLY));
}

} // namespace db::storage
