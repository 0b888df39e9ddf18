#pragma once

#include "db/storage/Statement.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

struct sqlite3;

namespace db::storage {

// A statement borrowed from a connection's cache; reset when it goes away, so
// that it never holds a lock between uses.
class ReusedStatement {
public:
    explicit ReusedStatement(Statement& statement) : statement_(&statement) {}
    ~ReusedStatement()
    {
        if (statement_)
            statement_->reset();
    }
    ReusedStatement(ReusedStatement&& other) noexcept : statement_(std::exchange(other.statement_, nullptr)) {}
    ReusedStatement& operator=(ReusedStatement&&) = delete;
    ReusedStatement(const ReusedStatement&) = delete;
    ReusedStatement& operator=(const ReusedStatement&) = delete;

    Statement* operator->() const { return statement_; }
    Statement& operator*() const { return *statement_; }

private:
    Statement* statement_;
};

// One open SQLite database file; the file is created when absent.
class Connection {
public:
    explicit Connection(const std::string& utf8Path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::string& path() const { return path_; }

    Statement prepare(std::string_view sql);

    // The statement for this SQL text, prepared on first use and kept for the
    // connection's lifetime. One borrower per text at a time.
    ReusedStatement reuse(const std::string& sql);

    // Runs SQL text without parameters (schema statements, transaction control).
    void execute(const std::string& sql);

    // True when SQLite could open the file for reading only (a write-protected file,
    // a read-only file system): every write then fails with SQLITE_READONLY.
    bool isReadOnly() const;

    // Reads every page of the file. Throws std::system_error with SQLITE_CORRUPT
    // when SQLite finds the file damaged, the result of the check as its message.
    void checkIntegrity();

private:
    std::string path_;
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Statement>> statements_;
};

// Double-quoted SQL identifier, embedded quotes doubled.
std::string quoteIdentifier(std::string_view name);

} // namespace db::storage
