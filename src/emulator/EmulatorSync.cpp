#include "utils/EmulatorUtil.h"

#include "CatalogueRows.h"

#include "utils/web/OvHttp.h"
#include "db/DbUtil.h"
#include "utils/AppUtil2.h"
#include "utils/Handler.h"

#include <helmkit/paths.h>

#include <spdlog/spdlog.h>

namespace {

// Brings the "Emulator" table in step with the catalogue: a new emulator, or one
// whose version or update time changed, is stored as not installed; rows the
// catalogue no longer lists stay. A record whose numbers do not read, or whose name
// is no plain name, is skipped.
void storeCatalogue(const apifox::EmulatorCatalogue& catalogue)
{
    for (const auto& [group, emulators] : catalogue) {
        for (const apifox::EmulatorBase& e : emulators) {
            // The name becomes the emulator's install folder.
            if (!helmkit::isPlainName(e.name)) {
                SPDLOG_WARN("emulator {} of the catalogue skipped: name \"{}\" is no plain name", e.emulatorid, e.name);
                continue;
            }
            db::Emulator row;
            DbUtil::getById<db::Emulator>(e.emulatorid, row);
            const bool changed = row.version != e.version || row.update_time != e.updatetime;
            if (!toDbEmulator(e, row)) {
                SPDLOG_WARN("emulator {} of the catalogue skipped: system \"{}\" is no number", e.emulatorid, e.system);
                continue;
            }
            if (changed)
                row.installed = false;
            DbUtil::storage()->replace(row);
        }
    }
}

} // namespace

int EmulatorUtil::updateEmulators(std::shared_ptr<std::string> err)
{
    auto catalogue = std::make_shared<apifox::EmulatorCatalogue>();
    const int result = OVHttp::getEmulators(*catalogue, err);
    if (result != 1)
        return result;
    Handler::runInMain([catalogue] { storeCatalogue(*catalogue); });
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
