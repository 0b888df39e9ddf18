// What the user is told when the library database or the single-instance lock
// keeps the program from starting normally.

#include "utils/StartupChecks.h"

#include "support/temp_dir.h"

#include <helmkit/instance.h>
#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

struct LibraryCase {
    const char* name;
    std::function<void(const fs::path& db)> prepare;
    bool opens;
    int notices;
    int fatals;
};

class LibraryAtStart : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(LibraryAtStart, TellsTheUserOnlyWhatHappened)
{
    testsupport::TempDir dir;
    const fs::path db = dir / "orvane.db";
    GetParam().prepare(db);
    QStringList notices;
    QStringList fatals;

    const bool opened = StartupChecks::openLibrary(
        helmkit::utf8ToWide(db.string()), [&](const QString& text) { notices << text; },
        [&](const QString& text) { fatals << text; });

    EXPECT_EQ(opened, GetParam().opens);
    ASSERT_EQ(notices.size(), GetParam().notices);
    ASSERT_EQ(fatals.size(), GetParam().fatals);
    for (const QString& text : notices + fatals)
        EXPECT_TRUE(text.contains(QString::fromStdString(dir.path().string()))) << text.toStdString();
    if (GetParam().notices == 1) {
        // Once only: the next start finds the fresh library.
        EXPECT_TRUE(StartupChecks::openLibrary(helmkit::utf8ToWide(db.string()),
                                               [&](const QString& text) { notices << text; },
                                               [&](const QString& text) { fatals << text; }));
        EXPECT_EQ(notices.size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Start, LibraryAtStart,
    ::testing::Values(
        LibraryCase{"NewLibrary", [](const fs::path&) {}, true, 0, 0},
        LibraryCase{"NotADatabase", [](const fs::path& db) { std::ofstream(db) << std::string(20000, 'Z'); },
                    true, 1, 0},
        LibraryCase{"CannotBeOpened", [](const fs::path& db) { fs::create_directories(db / "x"); }, false, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The lock file (or the folder for it) and why it cannot be used, in words: a FIFO
// in the lock file's place is told as what it is, not as a system error.
TEST(InstanceLockAtStart, AFailureNamesTheLockAndWhyInWords)
{
    const struct {
        helmkit::LockFailure failure;
        const char* lock;
        const char* why;
    } cases[] = {
        {{"/home/u/.local/share/Orvane/Orvane.lock", 0}, "/home/u/.local/share/Orvane/Orvane.lock", "它不是普通文件"},
        {{"/home/u/.local/share/Orvane/Orvane.lock", EROFS}, "/home/u/.local/share/Orvane/Orvane.lock", "磁盘是只读的"},
        {{"", ENOENT}, "数据文件夹", "文件或文件夹不存在"},
    };
    for (const auto& c : cases) {
        QStringList fatals;
        StartupChecks::instanceLockFailed(c.failure, [&](const QString& text) { fatals << text; });
        ASSERT_EQ(fatals.size(), 1);
        EXPECT_TRUE(fatals[0].contains(QString::fromUtf8("“%1”（%2）").arg(QString::fromUtf8(c.lock), QString::fromUtf8(c.why))))
            << fatals[0].toStdString();
    }
}

} // namespace
