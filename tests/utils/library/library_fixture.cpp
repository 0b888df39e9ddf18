/*
 * Gives each library test a database inside its temporary folder, an import target under LocalGame
 * whose toasts land in the fixture's list, and a writer for placeholder files.
 */
#include "library_fixture.h"

#include "db/DbUtil.h"

#include <helmkit/strings.h>

std::wstring wide(const std::filesystem::path& path)
{
    return helmkit::utf8ToWide(path.string());
}

void LibraryTest::SetUp()
{
    DbUtil::init(wide(dir_ / "orvane.db"));
}

GameUtil::ImportTarget LibraryTest::importTarget()
{
    return GameUtil::ImportTarget{wide(localGamePath()), [this](const QString& text) { toasts << text; }};
}

std::wstring LibraryTest::file(const std::filesystem::path& rel, size_t bytes) const
{
    return wide(dir_.write(rel, std::string(bytes, 'x')));
}
