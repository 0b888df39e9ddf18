#include "utils/moduleutil.h"

#include "utils/DownloadMgr.h"
#include "utils/OvUtil.h"
#include "utils/web/OvHttp.h"
#include "db/DbUtil.h"

#include <helmkit/files.h>
#include <helmkit/leavable.h>
#include <helmkit/paths.h>
#include <helmkit/process.h>
#include <helmkit/registry.h>
#include <helmkit/strings.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <cstdlib>
#include <optional>
#include <stdexcept>

QList<apifox::Module> ModuleUtil::modules;
std::recursive_mutex ModuleUtil::mutex;
std::set<int64_t> ModuleUtil::unconfirmedInstalls;

namespace {

constexpr const char* kDirectX9RegName = "DirectX9c x86";
constexpr std::int64_t kInstallTimeoutMs = 15 * 60 * 1000;
constexpr std::int64_t kStopPollMs = 100;

// Raised by stopInstallers: a running installer that sees it change is ended.
std::atomic<unsigned> stopGeneration{0};

// One module id of a dependency entry, by std::stoi rules; nothing (and a
// warning) when the text is no number.
std::optional<int64_t> parseModuleId(const std::string& text)
{
    try {
        return std::stoi(text);
    } catch (const std::logic_error&) {
        spdlog::warn("invalid module id \"{}\" in emulator dependencies", text);
        return std::nullopt;
    }
}

// The alternatives of one dependency entry ("12" or "12|15"), each a copy of its
// registry entry or nothing when the id is not in the registry.
using DependencyEntry = std::vector<std::optional<apifox::Module>>;

// The dependency entries of the platform's emulator as the registry holds them
// now; nothing when there is no emulator.
std::vector<DependencyEntry> dependencyEntries(int type)
{
    std::vector<DependencyEntry> entries;
    db::Emulator emulator;
    if (!DbUtil::queryEmulatorByType(type, emulator))
        return entries;
    std::lock_guard lock(ModuleUtil::mutex);
    for (const auto& text : emulator.dependencies) {
        DependencyEntry entry;
        for (const auto& id : helmkit::split(text, "|")) {
            const auto moduleId = parseModuleId(id);
            const apifox::Module* module = moduleId ? ModuleUtil::findModule(*moduleId) : nullptr;
            entry.push_back(module ? std::optional<apifox::Module>(*module) : std::nullopt);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Writes the status to the module and, when it is a copy, to its registry entry.
void setStatus(apifox::Module& module, ModuleStatus status)
{
    std::lock_guard lock(ModuleUtil::mutex);
    module.status = static_cast<int64_t>(status);
    if (apifox::Module* entry = ModuleUtil::findModule(module.id))
        entry->status = module.status;
}

// Waits for the installer to end; false (with the installer ended) when it runs
// past the time limit or stopInstallers is called after `generation` was read.
bool waitForInstaller(helmkit::Process& installer, unsigned generation)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kInstallTimeoutMs);
    while (stopGeneration.load() == generation) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        if (installer.waitFor(std::min(left, kStopPollMs)))
            return true;
    }
    installer.terminate();
    installer.wait();
    return false;
}

} // namespace

int ModuleUtil::loadModules(std::shared_ptr<std::string> err)
{
    apifox::ModuleList list;
    const int result = OVHttp::getModules(list, err);
    if (result != 1 || !list.data)
        return result;
    std::vector<apifox::Module> sorted = std::move(*list.data);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const apifox::Module& a, const apifox::Module& b) { return a.name < b.name; });
    std::lock_guard lock(mutex);
    for (auto& module : sorted)
        modules.append(std::move(module));
    return result;
}

apifox::Module* ModuleUtil::findModule(int64_t id)
{
    std::lock_guard lock(mutex);
    const auto it = std::find_if(modules.begin(), modules.end(),
                                 [id](const apifox::Module& module) { return module.id == id; });
    return it == modules.end() ? nullptr : &*it;
}

const helmkit::InstalledSoftware& ModuleCheck::software()
{
    if (!software_) {
        software_ = helmkit::InstalledSoftware::read();
        // Every module then reads as missing: the log says why.
        if (!software_->readFailure().empty())
            spdlog::warn("the installed system modules cannot be read: cannot read the registry file {}",
                         software_->readFailure());
    }
    return *software_;
}

bool ModuleCheck::isRegNameInstalled(const std::string& regName)
{
    if (regName.empty())
        return false;
    if (regName == kDirectX9RegName)
        return ModuleUtil::isDirectX9Installed();
    return software().contains(regName);
}

bool ModuleCheck::isInstalled(const apifox::Module& module)
{
    const bool installed = isRegNameInstalled(module.reg_name.value_or(std::string()));
    if (installed) {
        std::lock_guard lock(ModuleUtil::mutex);
        ModuleUtil::unconfirmedInstalls.erase(module.id);
    }
    return installed;
}

// For each entry: nothing when one of its modules is installed or its last one is
// not in the registry, else that last one.
std::vector<apifox::Module> ModuleCheck::missingModules(int type, bool firstOnly)
{
    std::vector<apifox::Module> missing;
    for (const DependencyEntry& entry : dependencyEntries(type)) {
        for (size_t i = 0; i < entry.size(); ++i) {
            const auto& module = entry[i];
            if (module && isInstalled(*module))
                break;
            if (module && i + 1 == entry.size())
                missing.push_back(*module);
        }
        if (firstOnly && !missing.empty())
            break;
    }
    return missing;
}

bool ModuleUtil::getMissingModules(int type, std::vector<apifox::Module>& out)
{
    for (auto& module : ModuleCheck().missingModules(type))
        out.push_back(std::move(module));
    return !out.empty();
}

bool ModuleUtil::hasMissingModules(int type)
{
    return !ModuleCheck().missingModules(type, true).empty();
}

bool ModuleUtil::isInstalled(const apifox::Module& module)
{
    return ModuleCheck().isInstalled(module);
}

bool ModuleUtil::isRegNameInstalled(const std::string& regName)
{
    return ModuleCheck().isRegNameInstalled(regName);
}

bool ModuleUtil::isDirectX9Installed()
{
    // The prefix may lie on a mount that never answers: the quit leaves the look.
    const auto installed = helmkit::leavable<bool>([] {
        const std::wstring sysWow64 = helmkit::winePrefixPath(L"drive_c/windows/SysWOW64");
        if (sysWow64.empty())
            return false;
        for (int number = 24; number <= 43; ++number) {
            if (!helmkit::exists(helmkit::joinPath(sysWow64, L"d3dx9_" + std::to_wstring(number) + L".dll")))
                return false;
        }
        return true;
    });
    return installed.value_or(false);
}

bool ModuleUtil::installModule(apifox::Module& module, const std::wstring& installerDir, ModuleInstallFailure* why)
{
    const auto fail = [&module, why](ModuleInstallFailure cause) {
        setStatus(module, ModuleStatus::NotInstalled);
        if (why)
            *why = cause;
        return false;
    };
    std::string name;
    std::string exeName;
    std::vector<std::wstring> arguments;
    std::string regName;
    {
        std::lock_guard lock(mutex);
        name = module.name;
        exeName = module.exe_name.value_or("UNKNOWN");
        regName = module.reg_name.value_or(std::string());
        for (const auto& param : module.params.value_or(std::vector<std::string>()))
            arguments.push_back(helmkit::utf8ToWide(param));
    }
    // The installed test, not an earlier result: the module may have been removed
    // since it was installed.
    if (isRegNameInstalled(regName)) {
        setStatus(module, ModuleStatus::Installed);
        return true;
    }
    setStatus(module, ModuleStatus::Installing);

    const unsigned generation = stopGeneration.load();
    const std::wstring installer = helmkit::joinPath(installerDir, helmkit::utf8ToWide(exeName));
    helmkit::Process process;
    // The installer's name comes from the service: it must name a file in the folder.
    if (installerDir.empty() || !helmkit::isPlainName(exeName)
        || !process.start(installer, arguments, installerDir)) {
        spdlog::warn("start {} fail.", helmkit::wideToUtf8(installer));
        return fail(ModuleInstallFailure::NotStarted);
    }
    // An installer that ended once the installers were told to stop was ended by that.
    if (!waitForInstaller(process, generation) || stopGeneration.load() != generation)
        return fail(ModuleInstallFailure::Stopped);

    if (!isRegNameInstalled(regName)) {
        spdlog::warn("install module {} fail", name);
        return fail(ModuleInstallFailure::NotFound);
    }
    setStatus(module, ModuleStatus::Installed);
    {
        std::lock_guard lock(mutex);
        unconfirmedInstalls.insert(module.id);
    }
    spdlog::info("install module {} success", name);
    return true;
}

void ModuleUtil::stopInstallers()
{
    ++stopGeneration;
}

std::vector<apifox::Module> ModuleUtil::lostAfterInstall(const std::vector<apifox::Module>& modules)
{
    std::lock_guard lock(mutex);
    std::vector<apifox::Module> lost;
    std::copy_if(modules.begin(), modules.end(), std::back_inserter(lost),
                 [](const apifox::Module& module) { return unconfirmedInstalls.contains(module.id); });
    return lost;
}

std::shared_ptr<DownloadTask> ModuleUtil::makeModuleTask(const apifox::Module& module)
{
    return OvUtil::downloadMgr ? OvUtil::downloadMgr->createModuleTask(module) : nullptr;
}
