#pragma once

#include "db/DbUtil.h"
#include "db/storage/Connection.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

// A fresh library database file per test. raw() is a second connection to the
// same file for setting up old layouts and looking at what was stored.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Opens the file through DbUtil (schema synchronisation included).
    void initDb();

    db::storage::Connection& raw();

    // The single text value the query returns.
    std::string rawText(const std::string& sql);
    int64_t rawInt(const std::string& sql);

    std::string dbPath() const { return (dir_ / "orvane.db").string(); }

private:
    testsupport::TempDir dir_;
    std::unique_ptr<db::storage::Connection> raw_;
};

db::Game makeGame(uint64_t id, std::string name = "game");
db::DownloadTask makeTask(int64_t id);
db::Emulator makeEmulator(int64_t id, int64_t emuType);
