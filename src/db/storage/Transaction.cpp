/*
 * Runs an immediate write transaction for an object's lifetime: construction begins it, commit()
 * ends it, and destruction rolls back whatever is still uncommitted.
 */
#include "db/storage/Transaction.h"

#include <spdlog/spdlog.h>

#include <exception>
#include <utility>

namespace db::storage {

Transaction::Transaction(Connection& connection)
    : connection_(&connection)
{
    connection.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    // Null after commit() or after a move, so there is nothing left to roll back.
    if (!connection_)
        return;
    try {
        connection_->execute("ROLLBACK");
    } catch (const std::exception& e) {
        SPDLOG_ERROR("db: rollback failed: {}", e.what());
    }
}

Transaction::Transaction(Transaction&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr))
{
}

void Transaction::commit()
{
    connection_->execute("COMMIT");
    // Cleared only once COMMIT has succeeded, so a COMMIT that throws still leaves the destructor
    // to roll back.
    connection_ = nullptr;
}

} // namespace db::storage
