/*
 * Wraps one sqlite3 handle, opened with full mutex, extended result codes and a busy timeout.
 * Statements come either fresh from prepare or cached by SQL text in reuse. Failures are thrown as
 * std::system_error in the SQLite category.
 */
#include "db/storage/Connection.h"

#include "db/storage/SqliteError.h"

#include <sqlite3.h>

#include <system_error>

namespace db::storage {

namespace {

constexpr int kBusyTimeoutMs = 5000;

} // namespace

Connection::Connection(const std::string& utf8Path)
    : path_(utf8Path)
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(utf8Path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The message is taken from the handle when open returned one, otherwise from the code;
        // the handle is then closed before the throw.
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        throw std::system_error(rc, sqliteCategory(), "open " + utf8Path + ": " + message);
    }
    // Extended codes are needed for storageFailureOf's low-byte mask.
    sqlite3_extended_result_codes(db_, 1);
    // Another process (a second copy, the sqlite3 shell) may hold the file locked for
    // a moment: wait for it rather than fail.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

Connection::~Connection()
{
    // Cached statements are finalized before the handle closes.
    statements_.clear();
    sqlite3_close_v2(db_);
}

Statement Connection::prepare(std::string_view sql)
{
    return Statement(db_, sql);
}

ReusedStatement Connection::reuse(const std::string& sql)
{
    // The first use of a text inserts an empty pointer, which is then filled.
    auto& statement = statements_[sql];
    if (!statement)
        statement = std::make_unique<Statement>(db_, sql);
    return ReusedStatement(*statement);
}

void Connection::execute(const std::string& sql)
{
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throwSqliteError(db_, rc, "execute");
}

bool Connection::isReadOnly() const
{
    return sqlite3_db_readonly(db_, "main") == 1;
}

void Connection::checkIntegrity()
{
    // The first problem found is enough to know the file is damaged.
    Statement check = prepare("PRAGMA integrity_check(1)");
    // A check that returns no row gives an empty verdict, which also counts as damage.
    const std::string verdict = check.step() ? check.columnText(0) : std::string();
    if (verdict != "ok")
        throw std::system_error(SQLITE_CORRUPT, sqliteCategory(), "integrity check: " + verdict);
}

std::string quoteIdentifier(std::string_view name)
{
    std::string quoted = "\"";
    for (const char c : name) {
        // Example: a"b becomes "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

} // namespace db::storage
