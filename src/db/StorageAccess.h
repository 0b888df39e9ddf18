#pragma once

#include "db/storage/Storage.h"

#include <mutex>
#include <utility>

// Access to the library storage that holds the process-wide database lock for as
// long as it lives: `DbUtil::storage()->replace(game);` locks for that one call,
// a named handle keeps the lock over several calls (a transaction, for example).
class StorageAccess {
public:
    StorageAccess(std::unique_lock<std::recursive_mutex> lock, db::storage::Storage& storage)
        : lock_(std::move(lock)), storage_(&storage)
    {
    }

    db::storage::Storage* operator->() const { return storage_; }
    db::storage::Storage& operator*() const { return *storage_; }

private:
    std::unique_lock<std::recursive_mutex> lock_;
    db::storage::Storage* storage_;
};
