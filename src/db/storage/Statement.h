#pragma once

#include "db/storage/SqlValue.h"

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace db::storage {

// One prepared statement. Parameters are bound by position (1-based), results
// read by column (0-based). Failures throw std::system_error.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const SqlValue& value);

    // Advances to the next result row: true when there is one, false when done.
    bool step();

    // Runs the statement to its end, ignoring any result rows.
    void run();

    // Back to its start with every parameter cleared, ready to run again.
    void reset();

    bool isNull(int column) const;
    int64_t columnInt(int column) const;   // NULL reads as 0
    std::string columnText(int column) const; // NULL reads as ""

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace db::storage
