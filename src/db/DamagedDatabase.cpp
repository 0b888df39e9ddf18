#include "db/DamagedDatabase.h"

#include "db/StorageFailure.h"

#include <helmkit/files.h>

#include <ctime>

namespace db {

namespace {

std::wstring timeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    wchar_t text[32];
    std::wcsftime(text, sizeof text / sizeof text[0], L"%Y%m%d-%H%M%S", &local);
    return text;
}

// The files SQLite keeps beside a database; a journal left by the damaged file must
// never be played into the fresh one.
constexpr const wchar_t* kCompanions[] = {L"-journal", L"-wal", L"-shm"};

} // namespace

bool isDamagedDatabase(const std::system_error& error)
{
    return storageFailureOf(error) == StorageFailure::Damaged;
}

std::wstring moveDamagedDatabaseAside(const std::wstring& dbPath)
{
    const std::wstring base = dbPath + L".damaged-" + timeStamp();
    std::wstring target = base;
    for (int n = 1; helmkit::exists(target); ++n)
        target = base + L"-" + std::to_wstring(n);
    if (!helmkit::renamePath(dbPath, target))
        return {};
    for (const wchar_t* companion : kCompanions) {
        if (helmkit::exists(dbPath + companion))
            helmkit::renamePath(dbPath + companion, target + companion);
    }
    return target;
}

} // namespace db
