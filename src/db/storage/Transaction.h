#pragma once

#include "db/storage/Connection.h"

namespace db::storage {

// BEGIN on construction; COMMIT on commit(); ROLLBACK when it goes away uncommitted.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Connection* connection_;
};

} // namespace db::storage
