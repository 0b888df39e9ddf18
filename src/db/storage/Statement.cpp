/*
 * Wraps one sqlite3_stmt from prepare to finalize: the constructor compiles the SQL, bind fills
 * positional parameters, step and run drive it, the column readers read the current row, and reset
 * makes it reusable. Every failing SQLite call that it checks becomes a std::system_error through
 * throwSqliteError.
 */
#include "db/storage/Statement.h"

#include "db/storage/SqliteError.h"

#include <sqlite3.h>

#include <utility>

namespace db::storage {

Statement::Statement(sqlite3* db, std::string_view sql)
    : db_(db)
{
    // The length is passed, so the view need not end in a NUL.
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK)
        throwSqliteError(db, rc, "prepare");
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr))
{
}

void Statement::bind(int index, const SqlValue& value)
{
    int rc = SQLITE_OK;
    if (const auto* i = std::get_if<int64_t>(&value))
        rc = sqlite3_bind_int64(stmt_, index, *i);
    else if (const auto* s = std::get_if<std::string>(&value))
        rc = sqlite3_bind_text64(stmt_, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    else
        rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK)
        throwSqliteError(db_, rc, "bind");
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other code, such as SQLITE_BUSY or a constraint failure, throws.
    throwSqliteError(db_, rc, "step");
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

int64_t Statement::columnInt(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::columnText(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!text)
        return {};
    // The byte count is read after the text and keeps any embedded NUL characters.
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

} // namespace db::storage
