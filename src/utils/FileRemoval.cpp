#include "utils/FileRemoval.h"

#include "db/DbUtil.h"
#include "utils/FolderNesting.h"
#include "utils/LibraryNotice.h"
#include "utils/SpdlogUtil.h"
#include "utils/ZipUtil.h"

#include <helmkit/files.h>
#include <helmkit/strings.h>

#include <QCoreApplication>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

namespace fs = std::filesystem;

namespace {

// One removal handed over: the job, its journal entry (empty: none) and who hears of it.
struct Pending {
    FileRemoval::Job job;
    fs::path entry;
    QPointer<QObject> context;
    bool hasContext = false;
    FileRemoval::Done done;
    // Instead of a job: the adoption of the rows an earlier version wrote.
    bool adoption = false;
};

class RemovalThread {
public:
    ~RemovalThread() { shutdown(); }

    void hand(Pending pending)
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(pending));
        if (!thread_.joinable()) {
            stop_ = false;
            thread_ = std::thread([this] { work(); });
        }
        wake_.notify_all();
    }

    bool busyWith(const fs::path& folder);

    void waitUntilIdle()
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !running_; });
    }

    void shutdown()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            wake_.notify_all();
        }
        if (thread_.joinable())
            thread_.join();
        std::lock_guard lock(mutex_);
        queue_.clear();
        running_.reset();
        idle_.notify_all();
    }

    bool stopping() const { return stop_; }

    FileRemoval::Hooks hooks;
    fs::path journal;

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Pending> queue_;
    std::optional<Pending> running_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

RemovalThread& removals()
{
    static RemovalThread thread;
    return thread;
}

fs::path normalPath(const std::wstring& path)
{
    return fs::path(helmkit::wideToUtf8(path)).lexically_normal();
}

std::vector<std::string> utf8Paths(const std::vector<std::wstring>& paths)
{
    std::vector<std::string> out;
    for (const auto& path : paths)
        out.push_back(helmkit::wideToUtf8(path));
    return out;
}

std::vector<std::wstring> widePathsOf(const nlohmann::json& list)
{
    std::vector<std::wstring> out;
    for (const auto& path : list)
        out.push_back(helmkit::utf8ToWide(path.get<std::string>()));
    return out;
}

// ---- the journal ----

nlohmann::json toJson(const FileRemoval::Job& job)
{
    nlohmann::json entry{{"files", utf8Paths(job.files)},
                         {"volumesOf", utf8Paths(job.volumesOf)},
                         {"leftoversIn", utf8Paths(job.leftoversIn)},
                         {"emptied", utf8Paths(job.emptied)},
                         {"romPath", helmkit::wideToUtf8(job.romPath)}};
    if (job.game) {
        const db::Game& g = *job.game;
        entry["game"] = {{"id", g.id},          {"save_menu", g.save_menu},         {"emu_type", g.emu_type},
                         {"type", g.type},      {"filenames", g.filenames},         {"folder_made", g.folder_made},
                         {"folder_device", g.folder_device}, {"folder_inode", g.folder_inode},
                         {"folder_born", g.folder_born}};
    }
    return entry;
}

FileRemoval::Job fromJson(const nlohmann::json& entry)
{
    FileRemoval::Job job;
    job.files = widePathsOf(entry.at("files"));
    job.volumesOf = widePathsOf(entry.at("volumesOf"));
    job.leftoversIn = widePathsOf(entry.at("leftoversIn"));
    job.emptied = widePathsOf(entry.at("emptied"));
    job.romPath = helmkit::utf8ToWide(entry.at("romPath").get<std::string>());
    if (entry.contains("game")) {
        const auto& g = entry.at("game");
        db::Game game;
        g.at("id").get_to(game.id);
        g.at("save_menu").get_to(game.save_menu);
        g.at("emu_type").get_to(game.emu_type);
        g.at("type").get_to(game.type);
        g.at("filenames").get_to(game.filenames);
        g.at("folder_made").get_to(game.folder_made);
        g.at("folder_device").get_to(game.folder_device);
        g.at("folder_inode").get_to(game.folder_inode);
        g.at("folder_born").get_to(game.folder_born);
        job.game = std::move(game);
    }
    return job;
}

// Writes the entry under a new name in the journal folder (through a temporary
// file, so that an entry is either whole or absent); empty when it cannot.
fs::path writeEntry(const FileRemoval::Job& job)
{
    const fs::path folder = removals().journal;
    if (folder.empty())
        return {};
    static std::atomic<unsigned> counter{0};
    std::error_code error;
    fs::create_directories(folder, error);
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    const std::string name = fmt::format("{:020}-{}-{}", now, ::getpid(), counter++);
    const fs::path temporary = folder / (".new-" + name);
    const fs::path entry = folder / (name + ".json");
    std::string text;
    try {
        text = toJson(job).dump();
    } catch (const std::exception& e) {
        SPDLOG_ERROR("a removal cannot be written to the journal: {}", e.what());
        return {};
    }
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            SPDLOG_ERROR("the removal journal cannot be written in {}", folder.string());
            fs::remove(temporary, error);
            return {};
        }
    }
    fs::rename(temporary, entry, error);
    if (error) {
        SPDLOG_ERROR("the removal journal cannot be written in {}: {}", folder.string(), error.message());
        fs::remove(temporary, error);
        return {};
    }
    return entry;
}

void dropEntry(const fs::path& entry)
{
    std::error_code error;
    if (!entry.empty())
        fs::remove(entry, error);
}

// ---- running one removal ----

bool removeFile(const std::wstring& file)
{
    std::error_code error;
    const fs::path path = normalPath(file);
    if (!fs::exists(fs::symlink_status(path, error)))
        return true;
    SPDLOG_DEBUG("del cache {}", path.string());
    return fs::remove(path, error) || !error;
}

std::vector<std::wstring> volumesBeside(const std::wstring& archive)
{
    const fs::path path = normalPath(archive);
    const std::string name = path.filename().string();
    std::vector<std::wstring> volumes;
    for (const std::string& entry : helmkit::listFileNames(path.parent_path().string())) {
        const bool volume = entry.size() == name.size() + 4 && entry.compare(0, name.size(), name) == 0
            && entry[name.size()] == '.'
            && std::all_of(entry.end() - 3, entry.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (volume)
            volumes.push_back(helmkit::utf8ToWide((path.parent_path() / entry).string()));
    }
    return volumes;
}

FolderRemoval afterDeletion(helmkit::FolderDeletion deletion, FileRemoval::Outcome& outcome)
{
    switch (deletion) {
    case helmkit::FolderDeletion::Deleted:
        return FolderRemoval::Delete;
    case helmkit::FolderDeletion::NotThere:
        return FolderRemoval::Gone;
    case helmkit::FolderDeletion::Replaced:
        return FolderRemoval::KeepReplaced;
    case helmkit::FolderDeletion::Incomplete:
        outcome.complete = false;
        return FolderRemoval::Delete;
    case helmkit::FolderDeletion::Stopped:
        outcome.finished = false;
        return FolderRemoval::Delete;
    }
    return FolderRemoval::Delete;
}

FileRemoval::Outcome carryOut(const FileRemoval::Job& job, const FileRemoval::Hooks& hooks)
{
    FileRemoval::Outcome outcome;
    const auto keepGoing = [] { return !removals().stopping(); };
    std::vector<std::wstring> files = job.files;
    for (const auto& archive : job.volumesOf) {
        const auto volumes = volumesBeside(archive);
        files.insert(files.end(), volumes.begin(), volumes.end());
    }
    for (const auto& file : files) {
        if (!keepGoing()) {
            outcome.finished = false;
            return outcome;
        }
        if (!removeFile(file)) {
            SPDLOG_WARN("{} cannot be deleted", helmkit::wideToUtf8(file));
            outcome.complete = false;
        }
    }
    for (const auto& folder : job.leftoversIn) {
        if (!ZipUtil::removeLeftovers(folder)) {
            SPDLOG_WARN("{} is being unpacked into; what an earlier unpacking left there stays",
                        helmkit::wideToUtf8(folder));
            outcome.complete = false;
        }
    }
    for (const auto& folder : job.emptied) {
        if (!helmkit::removeFilesIn(folder)) {
            SPDLOG_WARN("not everything in {} could be deleted", helmkit::wideToUtf8(folder));
            outcome.complete = false;
        }
    }
    if (!job.game)
        return outcome;
    if (!hooks.judgeGameFolder) {
        outcome.verdict = {FolderRemoval::KeepNotMade, helmkit::utf8ToWide(job.game->save_menu), {}};
        return outcome;
    }
    outcome.verdict = hooks.judgeGameFolder(*job.game, job.romPath);
    if (outcome.verdict.removal == FolderRemoval::Delete) {
        const auto deletion = helmkit::removeOwnFolder(outcome.verdict.folder, outcome.verdict.identity, keepGoing);
        outcome.verdict.removal = afterDeletion(deletion, outcome);
    }
    return outcome;
}

void deliver(const Pending& pending, const FileRemoval::Outcome& outcome)
{
    if (!pending.done)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, [context = pending.context, hasContext = pending.hasContext,
                                    done = pending.done, outcome] {
        if (!hasContext || context)
            done(outcome);
    }, Qt::QueuedConnection);
}

// The folders a job deletes in.
std::vector<fs::path> foldersOf(const FileRemoval::Job& job)
{
    std::vector<fs::path> folders;
    for (const auto& file : job.files)
        folders.push_back(normalPath(file).parent_path());
    for (const auto& archive : job.volumesOf)
        folders.push_back(normalPath(archive).parent_path());
    for (const auto& folder : job.leftoversIn)
        folders.push_back(normalPath(folder));
    for (const auto& folder : job.emptied)
        folders.push_back(normalPath(folder));
    if (job.game && !job.game->save_menu.empty())
        folders.push_back(fs::path(job.game->save_menu));
    for (auto& folder : folders)
        folder = foldernesting::comparable(folder);
    return folders;
}

// Rows written by an earlier version learn whether the program made their folders.
// Only a row still as it was read changes.
void adoptEarlierRows(const FileRemoval::Hooks& hooks)
{
    if (!hooks.adoptFolder)
        return;
    using db::storage::Cmp;
    try {
        auto rows = DbUtil::storage()->get_all(
            db::storage::Query<db::Game>().where(&db::Game::folder_made, Cmp::Equal, -1));
        for (db::Game& row : rows) {
            if (removals().stopping())
                return;
            const std::string folder = row.save_menu;
            if (!hooks.adoptFolder(row))
                continue;
            auto storage = DbUtil::storage();
            auto now = storage->get_pointer<db::Game>(row.id);
            if (!now || now->folder_made != -1 || now->save_menu != folder)
                continue;
            auto transaction = storage->transaction();
            storage->update(row.id, &db::Game::folder_made, row.folder_made);
            storage->update(row.id, &db::Game::folder_device, row.folder_device);
            storage->update(row.id, &db::Game::folder_inode, row.folder_inode);
            storage->update(row.id, &db::Game::folder_born, row.folder_born);
            transaction.commit();
        }
    } catch (const std::exception& e) {
        SPDLOG_WARN("the library's games cannot record who made their folders: {}", e.what());
    }
}

void RemovalThread::work()
{
    for (;;) {
        Pending pending;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_)
                return;
            running_ = std::move(queue_.front());
            queue_.pop_front();
            pending = *running_;
        }
        FileRemoval::Outcome outcome;
        if (pending.adoption) {
            adoptEarlierRows(hooks);
        } else {
            try {
                outcome = carryOut(pending.job, hooks);
            } catch (const std::exception& e) {
                // The library could not be read to judge a game's folder: the files
                // stay, the user is told why, and the journal has the removal tried
                // again at the next start.
                SPDLOG_ERROR("a removal stopped: {}", e.what());
                LibraryNotice::report(e);
                outcome.finished = false;
            }
        }
        if (outcome.finished)
            dropEntry(pending.entry);
        deliver(pending, outcome);
        std::lock_guard lock(mutex_);
        running_.reset();
        if (queue_.empty())
            idle_.notify_all();
    }
}

bool RemovalThread::busyWith(const fs::path& folder)
{
    std::lock_guard lock(mutex_);
    const auto touches = [&folder](const Pending& pending) {
        const auto folders = foldersOf(pending.job);
        return std::any_of(folders.begin(), folders.end(),
                           [&folder](const fs::path& f) { return foldernesting::nested(f, folder); });
    };
    return (running_ && touches(*running_)) || std::any_of(queue_.begin(), queue_.end(), touches);
}

Pending pendingOf(FileRemoval::Job job, fs::path entry, QObject* context, FileRemoval::Done done)
{
    return Pending{std::move(job), std::move(entry), QPointer<QObject>(context), context != nullptr, std::move(done),
                   false};
}

} // namespace

void FileRemoval::setHooks(Hooks hooks)
{
    removals().hooks = std::move(hooks);
}

void FileRemoval::setJournalFolder(const std::wstring& folder)
{
    removals().journal = normalPath(folder);
}

bool FileRemoval::run(Job job, const std::function<bool()>& commit, QObject* context, Done done)
{
    const fs::path entry = writeEntry(job);
    if (commit && !commit()) {
        dropEntry(entry);
        return false;
    }
    removals().hand(pendingOf(std::move(job), entry, context, std::move(done)));
    return true;
}

void FileRemoval::run(Job job, QObject* context, Done done)
{
    run(std::move(job), {}, context, std::move(done));
}

void FileRemoval::resumeAtStart()
{
    RemovalThread& thread = removals();
    Pending adoption;
    adoption.adoption = true;
    thread.hand(std::move(adoption));
    std::error_code error;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(thread.journal, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == ".json")
            entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
        Job job;
        try {
            std::ifstream in(entry, std::ios::binary);
            job = fromJson(nlohmann::json::parse(in));
        } catch (const std::exception& e) {
            SPDLOG_WARN("removal journal entry {} cannot be read and is dropped: {}", entry.string(), e.what());
            dropEntry(entry);
            continue;
        }
        if (job.game) {
            db::Game row;
            bool stillThere = false;
            try {
                stillThere = DbUtil::getById<db::Game>(job.game->id, row) && row.save_menu == job.game->save_menu;
            } catch (const std::exception& e) {
                SPDLOG_WARN("removal journal entry {} waits: the library cannot be read: {}", entry.string(),
                            e.what());
                continue;
            }
            if (stillThere) {
                SPDLOG_INFO("the removal of game {} never took its row; dropped", job.game->id);
                dropEntry(entry);
                continue;
            }
        }
        SPDLOG_INFO("finishing a removal cut off: {}", entry.string());
        thread.hand(pendingOf(std::move(job), entry, nullptr, {}));
    }
}

bool FileRemoval::busyWith(const std::wstring& folder)
{
    return removals().busyWith(foldernesting::comparable(normalPath(folder)));
}

void FileRemoval::waitUntilIdle()
{
    removals().waitUntilIdle();
}

void FileRemoval::shutdown()
{
    removals().shutdown();
}
