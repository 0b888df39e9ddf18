#include "utils/EmulatorUtil.h"

#include "CatalogueRows.h"

#include "utils/web/OvHttp.h"
#include "db/DbUtil.h"
#include "utils/AppUtil2.h"
#include "utils/LibraryNotice.h"

#include <helmkit/paths.h>

#include <spdlog/spdlog.h>

namespace {

// Brings the "Emulator" table in step with the catalogue, in one transaction: a new
// emulator, or one whose version or update time changed, is stored as not installed;
// rows the catalogue no longer lists stay. A record whose numbers do not read, or
// whose name is no plain name, is skipped. A storage error stores nothing and is
// reported (the rows stored before stay as they were).
void storeCatalogue(const apifox::EmulatorCatalogue& catalogue)
{
    try {
        auto storage = DbUtil::storage();
        auto transaction = storage->transaction();
        for (const auto& [group, emulators] : catalogue) {
            for (const apifox::EmulatorBase& e : emulators) {
                // The name becomes the emulator's install folder.
                if (!helmkit::isPlainName(e.name)) {
                    SPDLOG_WARN("emulator {} of the catalogue skipped: name \"{}\" is no plain name", e.emulatorid,
                                e.name);
                    continue;
                }
                db::Emulator row;
                DbUtil::getById<db::Emulator>(e.emulatorid, row);
                const bool changed = row.version != e.version || row.update_time != e.updatetime;
                if (!toDbEmulator(e, row)) {
                    SPDLOG_WARN("emulator {} of the catalogue skipped: system \"{}\" is no number", e.emulatorid,
                                e.system);
                    continue;
                }
                if (changed)
                    row.installed = false;
                storage->replace(row);
            }
        }
        transaction.commit();
    } catch (const std::exception& e) {
        if (!LibraryNotice::report(e))
            SPDLOG_ERROR("the emulator catalogue was not stored: {}", e.what());
    }
}

} // namespace

int EmulatorUtil::updateEmulators(std::shared_ptr<std::string> err)
{
    apifox::EmulatorCatalogue catalogue;
    const int result = OVHttp::getEmulators(catalogue, err);
    if (result != 1)
        return result;
    storeCatalogue(catalogue);
    return 1;
}

bool EmulatorUtil::checkDownloadAddress(const db::Emulator& emulator, QWidget* parent)
{
    if (!emulator.download_url.empty())
        return true;
    AppUtil2::error(tr("还没有从服务取得模拟器【%1】的下载地址，请检查网络后重新打开软件。")
                        .arg(QString::fromStdString(emulator.name)),
                    parent);
    return false;
}
