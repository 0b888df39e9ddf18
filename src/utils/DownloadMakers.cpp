// Download tasks and items made from library rows, catalogue modules, the
// service's download answer and stored rows of the download list.

#include "utils/DownloadMgr.h"

#include "db/DbUtil.h"
#include "utils/SpdlogUtil.h"

#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <random>
#include <unordered_set>

namespace {

constexpr int kPcPlatform = 138;

// The leading decimal number of a text the way std::stoi reads it (blanks and a
// sign before the digits, anything after them ignored); 0 when there is none or
// it does not fit an int.
int leadingNumber(const std::string& text)
{
    size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    const bool negative = pos < text.size() && text[pos] == '-';
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() + pos)
        return 0;
    return negative ? -value : value;
}

// 32 hexadecimal digits, in either case.
bool isMd5Digest(const std::string& text)
{
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

// An item found missing now is fetched again: one that an earlier task finished
// and that the list still holds (its emulator or module was removed since) is
// marked unfinished. Call with the manager's mutex held.
std::shared_ptr<tagDownloadTaskItem> missingItem(std::shared_ptr<tagDownloadTaskItem> item)
{
    item->finished = false;
    return item;
}

tagDownloadTaskItemUrl address(const std::string& utf8)
{
    tagDownloadTaskItemUrl url;
    url.url = helmkit::utf8ToWide(utf8);
    return url;
}

bool endsWith(const std::wstring& text, const std::wstring& end)
{
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The file a restored game item goes on writing: the name stored with its row, so
// that the download resumes from its partial file. Rows of earlier versions store
// none: the one partial file in the game's folder tells the name the earlier run
// used (the folder is the game's own); without exactly one, the name the game gives.
std::wstring restoredFileName(const std::wstring& stored, const tagDownloadTaskItem& item)
{
    if (helmkit::isPlainName(stored))
        return stored;
    const std::wstring partial = L".cache";
    std::vector<std::wstring> names;
    for (const std::string& name : helmkit::listFileNames(helmkit::wideToUtf8(item.dir))) {
        const std::wstring wide = helmkit::utf8ToWide(name);
        if (endsWith(wide, partial))
            names.push_back(wide.substr(0, wide.size() - partial.size()));
    }
    return names.size() == 1 ? names.front() : item.fileName;
}

} // namespace

std::shared_ptr<tagDownloadTaskItem> DownloadMgr::createGameItem(const db::Game& game)
{
    auto item = std::make_shared<tagDownloadTaskItem>();
    item->id = item->dbId = static_cast<int>(game.id);
    item->type = GAME;
    item->dir = helmkit::utf8ToWide(game.save_menu);
    item->fileName = hooks.gameFileName ? hooks.gameFileName(game) : std::wstring();
    item->unzip = hooks.needUnzip && hooks.needUnzip(game.emu_type);
    return item;
}

std::shared_ptr<tagDownloadTaskItem> DownloadMgr::createEmuItem(const db::Emulator& emulator)
{
    const int id = makeItemId(EMULATOR, static_cast<int>(emulator.emu_type));
    if (auto existing = findItem(id))
        return existing;
    auto item = std::make_shared<tagDownloadTaskItem>();
    item->id = id;
    item->type = EMULATOR;
    item->dbId = static_cast<int>(emulator.id);
    item->urls.push_back(address(emulator.download_url));
    item->dir = hooks.emulatorDir ? hooks.emulatorDir(static_cast<int>(emulator.emu_type), emulator.name)
                                  : std::wstring();
    item->fileName = helmkit::utf8ToWide(emulator.name) + L".zip";
    item->unzip = true;
    return item;
}

std::shared_ptr<tagDownloadTaskItem> DownloadMgr::createModuleItem(const apifox::Module& module)
{
    const int id = makeItemId(MODULE, static_cast<int>(module.id));
    // A module is installed only when its installer ran and the check found it: an
    // item that an earlier task finished is run again, as the module may have been
    // removed since.
    std::lock_guard lock(mutex);
    if (auto existing = findItem(id))
        return missingItem(existing);
    auto item = std::make_shared<tagDownloadTaskItem>();
    item->id = id;
    item->type = MODULE;
    item->dbId = static_cast<int>(module.id);
    item->urls.push_back(address(module.url));
    const std::wstring url = helmkit::utf8ToWide(module.url);
    item->fileName = helmkit::fileName(url);
    item->unzip = helmkit::suffix(url) == L"zip";
    item->dir = hooks.tmpDir;
    return item;
}

std::shared_ptr<DownloadTask> DownloadMgr::createEmuTask(const db::Emulator& emulator)
{
    auto task = std::make_shared<DownloadTask>();
    task->id = ++taskIdCounter;
    task->name = helmkit::utf8ToWide(emulator.name);
    task->items.push_back(createEmuItem(emulator));
    return task;
}

std::shared_ptr<DownloadTask> DownloadMgr::createModuleTask(const apifox::Module& module)
{
    auto task = std::make_shared<DownloadTask>();
    task->id = ++taskIdCounter;
    task->name = helmkit::utf8ToWide(module.name);
    task->items.push_back(createModuleItem(module));
    return task;
}

std::shared_ptr<DownloadTask> DownloadMgr::createTaskFromRecord(const db::DownloadTask& row)
{
    auto task = std::make_shared<DownloadTask>();
    task->id = row.id;
    task->name = row.name;
    task->status = row.status;
    task->reason = row.reason;
    task->icon = row.ico;
    switch (row.item_type) {
    case GAME: {
        db::Game game;
        if (DbUtil::getById<db::Game>(static_cast<uint64_t>(row.tid), game)) {
            auto item = createGameItem(game);
            item->fileName = restoredFileName(row.file_name, *item);
            item->finished = game.installed;
            task->items.push_back(item);
        }
        break;
    }
    case EMULATOR: {
        db::Emulator emulator;
        if (DbUtil::getById<db::Emulator>(row.tid, emulator)) {
            auto item = createEmuItem(emulator);
            std::lock_guard lock(mutex);
            item->finished = emulator.installed;
            task->items.push_back(item);
        }
        break;
    }
    case MODULE:
        if (auto module = hooks.findModule ? hooks.findModule(row.tid) : std::nullopt) {
            task->items.push_back(createModuleItem(*module));
        } else {
            // The service no longer lists the module: the item keeps which module the
            // row was, with nothing to download, and its run fails saying so.
            auto item = std::make_shared<tagDownloadTaskItem>();
            item->id = makeItemId(MODULE, static_cast<int>(row.tid));
            item->type = MODULE;
            item->dbId = static_cast<int>(row.tid);
            item->fileName = row.file_name;
            item->dir = hooks.tmpDir;
            task->items.push_back(item);
        }
        break;
    default:
        break;
    }
    return task;
}

void DownloadMgr::addDependencyItems(const std::shared_ptr<DownloadTask>& task)
{
    std::lock_guard lock(mutex);
    const std::vector<std::shared_ptr<tagDownloadTaskItem>> own = task->items;
    for (const auto& item : own) {
        try {
            if (item->type == EMULATOR) {
                task->moduleChecks.push_back(item->id - 1000);
                continue;
            }
            db::Game game;
            if (item->type != GAME || !DbUtil::getById<db::Game>(static_cast<uint64_t>(item->dbId), game) ||
                game.emu_type == kPcPlatform)
                continue;
            db::Emulator emulator;
            const bool installed = hooks.emulatorInstalled && hooks.emulatorInstalled(game.emu_type, emulator);
            if (!installed && emulator.id == 0)
                continue;
            auto emulatorItem = createEmuItem(emulator);
            if (!installed)
                task->items.push_back(missingItem(emulatorItem));
            // An installed emulator may still lack modules.
            task->moduleChecks.push_back(emulatorItem->id - 1000);
        } catch (const std::exception& e) {
            SPDLOG_WARN("task {}: the dependencies of item {} cannot be read: {}", task->id, item->id, e.what());
        }
    }
}

void DownloadMgr::addModuleItems()
{
    while (!stop) {
        std::shared_ptr<DownloadTask> task;
        std::vector<int> platforms;
        {
            std::lock_guard lock(mutex);
            const auto it = std::find_if(tasks.begin(), tasks.end(), [](const auto& t) { return !t->moduleChecks.empty(); });
            if (it == tasks.end())
                return;
            task = *it;
            platforms = task->moduleChecks;
        }
        std::vector<apifox::Module> missing;
        for (const int platform : platforms) {
            try {
                if (hooks.missingModules)
                    hooks.missingModules(platform, missing);
            } catch (const std::exception& e) {
                SPDLOG_WARN("task {}: the modules of platform {} cannot be read: {}", task->id, platform, e.what());
            }
        }
        bool listed = false;
        {
            std::lock_guard lock(mutex);
            for (const auto& module : missing)
                task->items.push_back(createModuleItem(module));
            task->moduleChecks.clear();
            listed = std::find(tasks.begin(), tasks.end(), task) != tasks.end();
        }
        if (listed && !missing.empty())
            emit taskStatusChanged(toDownloadInfo(task));
    }
}

void DownloadMgr::removeDuplicateUrls(std::vector<tagDownloadTaskItemUrl>& urls)
{
    std::unordered_set<std::wstring> seen;
    std::erase_if(urls, [&seen](const tagDownloadTaskItemUrl& url) { return !seen.insert(url.url).second; });
}

bool DownloadMgr::fillItemUrls(const std::shared_ptr<tagDownloadTaskItem>& item, const apifox::DownloadUrl& answer)
{
    std::vector<tagDownloadTaskItemUrl> urls;
    const bool multiPart = leadingNumber(answer.volume) != 0;
    bool fallback = false;
    if (multiPart) {
        for (const auto& volume : helmkit::split(answer.volumeurl.value_or(std::string()), ",")) {
            const auto parts = helmkit::split(volume, "|");
            if (parts.size() == 2)
                urls.push_back(address(parts.front()));
        }
    } else {
        for (const auto& entry : answer.filelist.value_or(std::vector<std::string>()))
            urls.push_back(address(entry));
        if (answer.fileurl)
            urls.push_back(address(*answer.fileurl));
        if (urls.empty()) {
            fallback = true;
            for (const auto& entry : answer.filelist2)
                urls.push_back(address(entry));
            urls.push_back(address(answer.fileurl2));
        }
    }
    removeDuplicateUrls(urls);
    std::erase_if(urls, [](const tagDownloadTaskItemUrl& url) { return url.url.empty(); });
    std::shuffle(urls.begin(), urls.end(), std::mt19937(std::random_device()()));

    // A digest that is no MD5 could never match: the file goes unchecked rather than
    // fetched whole again and refused at every retry.
    std::string md5 = answer.filemd5.value_or(std::string());
    if (!md5.empty() && !isMd5Digest(md5)) {
        SPDLOG_WARN("item {}: the catalogue's md5 \"{}\" is no MD5 digest; the file is not checked", item->id,
                    md5.substr(0, 64));
        md5.clear();
    }
    std::lock_guard lock(mutex);
    item->multiPart = multiPart;
    item->md5 = std::move(md5);
    if (fallback)
        item->unzip = false;
    item->urls = std::move(urls);
    return !item->urls.empty();
}
