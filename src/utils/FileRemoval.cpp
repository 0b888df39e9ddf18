/*
 * Runs file deletions on one background thread, started on the first hand-over, and records each
 * one in an on-disk journal before its commit, so a deletion cut off by an exit is finished at the
 * next start. run writes the entry, calls commit and queues the job. The thread then deletes the
 * listed files, archive volumes, unpacking leftovers and emptied folders. After that it judges the
 * game's folder, deleting it whole or only what was placed in it, drops the entry once finished,
 * and posts the outcome to the application's thread. The queue, the running job and the waiting
 * list share one mutex.
 */
#include "utils/FileRemoval.h"

#include "db/DbUtil.h"
#include "utils/FolderNesting.h"
#include "utils/LibraryNotice.h"
#include "utils/OwnFiles.h"
#include "utils/SpdlogUtil.h"
#include "utils/ZipUtil.h"

#include <helmkit/held_folder.h>
#include <helmkit/own_folder.h>
#include <helmkit/strings.h>

#include <QCoreApplication>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A removal finished from the journal whose folder cannot be reached is tried again
// after this long.
constexpr std::chrono::seconds kRetryUnreachable{60};
// The largest journal entry read: a game's entry lists what the program placed in a
// folder it did not make.
constexpr std::size_t kJournalEntryBytes = 256u << 20;

// One removal handed over: the job, its journal entry (empty: none) and who hears of it.
struct Pending {
    FileRemoval::Job job;
    fs::path entry;
    // hasContext separates "no receiver given", where done always runs, from "a receiver that has
    // since been destroyed", where the QPointer is null and done is skipped.
    QPointer<QObject> context;
    bool hasContext = false;
    FileRemoval::Done done;
    // The job came from the journal: while its game's folder cannot be reached it
    // waits there.
    bool resumed = false;
    // Instead of a job: the reading of the journal at start.
    bool readJournal = false;
};

// Owns the single worker and its three lists: queued, running and waiting. busyWith and
// waitUntilIdle read them under the same mutex the worker uses.
class RemovalThread {
public:
    ~RemovalThread() { shutdown(); }

    // The thread starts lazily, and starts again after shutdown has joined it. Resetting stop_
    // first keeps the new thread from exiting at once.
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

    // Returns once nothing is queued or running. Journal removals in waiting_ do not count, so
    // this can return while they still wait for their folder.
    void waitUntilIdle()
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !running_; });
    }

    // stop_ is set under the lock, so a worker between its check and its wait cannot miss the
    // wakeup. Removals still queued or waiting are dropped without their done being called. Their
    // journal entries stay on disk for the next start.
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
        waiting_.clear();
        running_.reset();
        idle_.notify_all();
    }

    bool stopping() const { return stop_; }

    // Lexically normalised journal folder. While it is empty, writeEntry writes no entry.
    fs::path journal;

private:
    void work();
    // Runs one removal handed over; false when it waits for its folder.
    bool runOne(Pending& pending);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Pending> queue_;
    // A copy of the job the worker runs, so busyWith still sees it while the lock is released.
    std::optional<Pending> running_;
    // Removals from the journal whose folder cannot be reached now.
    std::vector<Pending> waiting_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A function-local static, so its destructor runs shutdown at program exit.
RemovalThread& removals()
{
    static RemovalThread thread;
    return thread;
}

// Normalises by text alone: "." and ".." are folded without touching the disk, and links are not
// resolved.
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
    // Enough of the game row is kept to judge its folder again after a restart. By then the commit
    // has taken the row from the library, so the row cannot be read back.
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
                         {"folder_born", g.folder_born}, {"folder_token", g.folder_token},
                         {"folder_placed", g.folder_placed}};
    }
    return entry;
}

// at() throws on a missing key and get_to on a wrong type. readJournal catches both and drops the
// entry.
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
        // Entries of an earlier version record no token: their folders are not
        // proven the program's.
        game.folder_token = g.value("folder_token", std::string());
        game.folder_placed = g.value("folder_placed", std::vector<std::string>());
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
    // The zero-padded time comes first, so names sort in the order they were made. The pid and the
    // counter keep two entries from the same tick, or from two processes, apart. For example, time
    // 1234 gives "00000000000000001234-<pid>-0".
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
        // A failed write shows up as a failed flush. The half-written temporary file is deleted,
        // and the caller goes on without an entry.
        if (!out.flush()) {
            SPDLOG_ERROR("the removal journal cannot be written in {}", folder.string());
            fs::remove(temporary, error);
            return {};
        }
    }
    // The rename makes the entry appear whole under its .json name. The ".new-" name has no
    // extension, so readJournal skips a leftover temporary file.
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
    if (entry.empty())
        return;
    if (auto folder = helmkit::HeldFolder::open(entry.parent_path().string()))
        folder->removeFile(entry.filename().string());
}

// ---- running one removal ----

const char* removalText(helmkit::EntryRemoval removal)
{
    switch (removal) {
    case helmkit::EntryRemoval::Refused:
        return "a link, a file or another file system on the way, or no file: kept";
    case helmkit::EntryRemoval::Failed:
        return "cannot be deleted";
    default:
        return "stopped";
    }
}

// Notes a deletion that did not happen in the outcome and the log.
void noteKept(FileRemoval::Outcome& outcome, const std::string& path, helmkit::EntryRemoval removal)
{
    // Stopped leaves the removal unfinished, so its journal entry stays and the next start runs it
    // again. Refused and Failed only make it incomplete: the entry is still dropped and the file
    // stays.
    switch (removal) {
    case helmkit::EntryRemoval::Deleted:
    case helmkit::EntryRemoval::NotThere:
        return;
    case helmkit::EntryRemoval::Stopped:
        outcome.finished = false;
        return;
    case helmkit::EntryRemoval::Refused:
    case helmkit::EntryRemoval::Failed:
        SPDLOG_WARN("{}: {}", path, removalText(removal));
        outcome.complete = false;
        return;
    }
}

// Deletes the file the program placed in its place, by its path below it.
void removePlacedFile(OwnFiles::Place& place, const std::string& relative, FileRemoval::Outcome& outcome)
{
    const std::string shown = helmkit::wideToUtf8(place.path) + "/" + relative;
    // Only paths that OwnFiles records as placed by the program are deleted. An empty relative
    // path would name the place itself.
    if (relative.empty() || !place.owns(relative)) {
        SPDLOG_WARN("{} is not a file the program placed: kept", shown);
        outcome.complete = false;
        return;
    }
    SPDLOG_DEBUG("del cache {}", shown);
    noteKept(outcome, shown, place.folder.removeFile(relative));
}

// The place the path lies in (OwnFiles::placeOf); the outcome is incomplete without
// one, unless the place is not there at all.
std::optional<OwnFiles::Place> placeOf(const std::wstring& path, std::string* relative,
                                       FileRemoval::Outcome& outcome)
{
    // absent means the place does not exist at all. That is no failure, since nothing there is
    // left to delete.
    bool absent = false;
    auto place = OwnFiles::placeOf(path, relative, &absent);
    if (!place && !absent)
        outcome.complete = false;
    return place;
}

void removeFile(const std::wstring& file, FileRemoval::Outcome& outcome)
{
    std::string relative;
    if (auto place = placeOf(file, &relative, outcome))
        removePlacedFile(*place, relative, outcome);
}

// The volumes <archive>.001, .002, ... beside the archive.
void removeVolumes(const std::wstring& archive, FileRemoval::Outcome& outcome)
{
    std::string relative;
    auto place = placeOf(archive, &relative, outcome);
    if (!place)
        return;
    if (relative.empty()) {
        outcome.complete = false;
        return;
    }
    const fs::path below(relative);
    const std::string name = below.filename().string();
    const std::string folder = below.parent_path().string();
    // Volumes beside a file at the place's top level are listed from the place itself. A subfolder
    // that cannot be opened gives an empty list, so nothing is deleted there.
    const auto inner = folder.empty() ? std::nullopt : place->folder.openBelow(folder);
    const auto listed = folder.empty() ? place->folder.entries()
                      : inner          ? inner->entries()
                                       : std::vector<helmkit::HeldFolder::Entry>();
    for (const auto& entry : listed) {
        const std::string& volume = entry.name;
        // With name "game.7z", the entry "game.7z.001" matches: its length is 7 + 4, it has the
        // same prefix, then a dot, then three digits. "game.7z.0001" and "game.7z.abc" do not
        // match.
        const bool isVolume = volume.size() == name.size() + 4 && volume.compare(0, name.size(), name) == 0
            && volume[name.size()] == '.'
            && std::all_of(volume.end() - 3, volume.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (isVolume)
            removePlacedFile(*place, folder.empty() ? volume : folder + "/" + volume, outcome);
    }
}

// The folder that is the place or lies below it, opened.
// Nothing, and the outcome incomplete unless there is no folder there, when it cannot
// be reached from the place without a link.
std::optional<helmkit::HeldFolder> openedIn(const OwnFiles::Place& place, const std::string& relative,
                                            FileRemoval::Outcome& outcome)
{
    int error = 0;
    auto opened = relative.empty() ? helmkit::HeldFolder::open(helmkit::wideToUtf8(place.path), &error)
                                   : place.folder.openBelow(relative, &error);
    // ENOENT means the folder is already gone, which counts as done. Any other error keeps the
    // files and leaves the outcome incomplete.
    if (!opened && error != ENOENT) {
        SPDLOG_WARN("{}/{} cannot be reached from the program's folder without a link ({}): its files stay",
                    helmkit::wideToUtf8(place.path), relative, std::strerror(error));
        outcome.complete = false;
    }
    return opened;
}

void removeLeftovers(const std::wstring& folder, FileRemoval::Outcome& outcome)
{
    std::string relative;
    auto place = placeOf(folder, &relative, outcome);
    if (!place)
        return;
    auto opened = openedIn(*place, relative, outcome);
    if (!opened)
        return;
    if (!ZipUtil::removeLeftovers(folder, *opened)) {
        SPDLOG_WARN("{} is being unpacked into; what an earlier unpacking left there stays", helmkit::wideToUtf8(folder));
        outcome.complete = false;
    }
}

void emptyFolder(const std::wstring& folder, FileRemoval::Outcome& outcome,
                 const helmkit::HeldFolder::KeepGoing& keepGoing)
{
    std::string relative;
    auto place = placeOf(folder, &relative, outcome);
    if (!place)
        return;
    // Emptying clears the whole folder, so it is done only where the place is wholly the
    // program's.
    if (!place->whole) {
        SPDLOG_WARN("{} is not wholly the program's: its files stay", helmkit::wideToUtf8(folder));
        outcome.complete = false;
        return;
    }
    auto opened = openedIn(*place, relative, outcome);
    if (!opened)
        return;
    noteKept(outcome, helmkit::wideToUtf8(folder), opened->empty(keepGoing));
}

// Deletes what the program placed in a game's folder it did not make: its files, its
// unpackings' leftovers, then the folders it made there that are empty by then.
void removePlaced(const FolderVerdict& verdict, FileRemoval::Outcome& outcome)
{
    auto place = OwnFiles::placeOf(verdict);
    if (!place) {
        outcome.verdict.removal = FolderRemoval::KeepReplaced;
        return;
    }
    std::vector<std::string> folders;
    // Names ending in "/" are folders the program made. They are collected and handled after the
    // files, because they are removed only when empty.
    for (const std::string& name : place->placed) {
        if (!name.empty() && name.back() == '/')
            folders.push_back(name.substr(0, name.size() - 1));
        else
            removePlacedFile(*place, name, outcome);
    }
    if (!ZipUtil::removeLeftovers(verdict.folder, place->folder))
        outcome.complete = false;
    // Deepest first by the number of slashes, for example "a/b" before "a", so a parent is already
    // emptied of its made subfolders when its turn comes.
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
        return std::count(a.begin(), a.end(), '/') > std::count(b.begin(), b.end(), '/');
    });
    for (const std::string& folder : folders) {
        // A folder that holds files of the user's too stays.
        const auto removal = place->folder.removeEmptyFolder(folder);
        // Only Failed is noted. Any other result, such as a folder that still holds the user's
        // files, leaves the outcome complete.
        if (removal == helmkit::EntryRemoval::Failed)
            noteKept(outcome, helmkit::wideToUtf8(verdict.folder) + "/" + folder, removal);
    }
}

FolderRemoval afterDeletion(helmkit::FolderDeletion deletion, FileRemoval::Outcome& outcome)
{
    // Incomplete and Stopped still report Delete, with complete or finished cleared. A Stopped
    // deletion keeps its journal entry for another run.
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

FileRemoval::Outcome carryOut(const FileRemoval::Job& job)
{
    FileRemoval::Outcome outcome;
    // Stopping is checked before each listed file and inside folder emptying and folder deletion.
    // Volumes and leftovers, once reached, run to their end.
    const auto keepGoing = [] { return !removals().stopping(); };
    for (const auto& file : job.files) {
        if (!keepGoing()) {
            outcome.finished = false;
            return outcome;
        }
        removeFile(file, outcome);
    }
    for (const auto& archive : job.volumesOf)
        removeVolumes(archive, outcome);
    for (const auto& folder : job.leftoversIn)
        removeLeftovers(folder, outcome);
    for (const auto& folder : job.emptied)
        emptyFolder(folder, outcome, keepGoing);
    // The game's folder is judged only after every listed path was handled, and not at all when
    // stopping cut the run short. Reading the library's game folders may throw, which runOne
    // catches.
    if (!job.game || !outcome.finished)
        return outcome;
    outcome.verdict = OwnFiles::judgeGameFolder(*job.game, DbUtil::getGameFolders(), job.romPath);
    if (outcome.verdict.removal == FolderRemoval::Delete) {
        const auto deletion = helmkit::removeOwnFolder(outcome.verdict.folder, outcome.verdict.mark, keepGoing);
        outcome.verdict.removal = afterDeletion(deletion, outcome);
    } else if (outcome.verdict.removal == FolderRemoval::DeletePlaced) {
        removePlaced(outcome.verdict, outcome);
    }
    return outcome;
}

void deliver(const Pending& pending, const FileRemoval::Outcome& outcome)
{
    if (!pending.done)
        return;
    // Without a callback or an application instance nobody is told. Otherwise the call is queued
    // to the application object's thread. The receiver is checked there when the call runs, so one
    // destroyed in the meantime is skipped.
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
    // Files and volumes count by their parent folder, and the game's save_menu folder counts too.
    // Every folder is made comparable the same way as the folder asked about in
    // FileRemoval::busyWith.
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

Pending pendingOf(FileRemoval::Job job, fs::path entry, QObject* context, FileRemoval::Done done)
{
    return Pending{std::move(job), std::move(entry), QPointer<QObject>(context), context != nullptr, std::move(done)};
}

// The removals the journal holds, to run again: every entry that is a regular file
// named *.json and reads as one. What cannot be read as an entry is logged; what
// reads but is no removal goes, and so does the removal of a game whose row the
// library still holds as it was.
std::vector<Pending> readJournal(const fs::path& journal)
{
    std::vector<Pending> resumed;
    int error = 0;
    auto folder = helmkit::HeldFolder::open(journal.string(), &error);
    if (!folder) {
        if (error != ENOENT)
            SPDLOG_WARN("the removal journal {} cannot be opened as a folder: {}", journal.string(), std::strerror(error));
        return resumed;
    }
    for (const auto& found : folder->entries()) {
        const fs::path entry = journal / found.name;
        if (entry.extension() != ".json")
            continue;
        // Only entries listed as files are read, and only up to kJournalEntryBytes. Anything else
        // stays on disk untouched.
        const auto text = found.file ? folder->readSmallFile(found.name, kJournalEntryBytes) : std::nullopt;
        if (!text) {
            SPDLOG_WARN("removal journal entry {} is no regular file of at most {} bytes, or cannot be read; left as "
                        "it is", entry.string(), kJournalEntryBytes);
            continue;
        }
        FileRemoval::Job job;
        try {
            job = fromJson(nlohmann::json::parse(*text));
        } catch (const std::exception& e) {
            SPDLOG_WARN("removal journal entry {} cannot be read and is dropped: {}", entry.string(), e.what());
            // An entry that does not parse can never run, so it is deleted rather than warned
            // about at every start.
            folder->removeFile(found.name);
            continue;
        }
        if (job.game) {
            db::Game row;
            bool stillThere = false;
            try {
                // A row still in the library with the same save_menu means the entry was written
                // but the commit never took the row, so no deletion was due.
                stillThere = DbUtil::getById<db::Game>(job.game->id, row) && row.save_menu == job.game->save_menu;
            } catch (const std::exception& e) {
                SPDLOG_WARN("removal journal entry {} waits: the library cannot be read: {}", entry.string(),
                            e.what());
                // The entry stays on disk but is not queued in this run. A later start tries it
                // again.
                continue;
            }
            if (stillThere) {
                SPDLOG_INFO("the removal of game {} never took its row; dropped", job.game->id);
                folder->removeFile(found.name);
                continue;
            }
        }
        SPDLOG_INFO("finishing a removal cut off: {}", entry.string());
        Pending pending = pendingOf(std::move(job), entry, nullptr, {});
        pending.resumed = true;
        resumed.push_back(std::move(pending));
    }
    return resumed;
}

bool RemovalThread::runOne(Pending& pending)
{
    FileRemoval::Outcome outcome;
    try {
        outcome = carryOut(pending.job);
    } catch (const std::exception& e) {
        // The library could not be read to judge a game's folder: the files stay,
        // the user is told why, and the journal has the removal tried again at the
        // next start.
        SPDLOG_ERROR("a removal stopped: {}", e.what());
        LibraryNotice::report(e);
        outcome.finished = false;
    }
    // Only journal removals wait for an unreachable folder. Returning false makes work keep the
    // removal in waiting_, with its entry still on disk, and try it again later. A job from run is
    // delivered at once.
    if (pending.resumed && outcome.verdict.removal == FolderRemoval::Unreachable) {
        SPDLOG_INFO("the removal in {} waits until its folder can be reached", pending.entry.string());
        return false;
    }
    // An unfinished removal keeps its entry, so the next start finishes it. An incomplete but
    // finished one drops its entry.
    if (outcome.finished)
        dropEntry(pending.entry);
    deliver(pending, outcome);
    return true;
}

void RemovalThread::work()
{
    for (;;) {
        Pending pending;
        {
            std::unique_lock lock(mutex_);
            const auto ready = [this] { return stop_ || !queue_.empty(); };
            // While removals wait, the wait times out after kRetryUnreachable and moves them all
            // back to the queue for another try. New work wakes the thread earlier without
            // retrying them.
            if (waiting_.empty())
                wake_.wait(lock, ready);
            else if (!wake_.wait_for(lock, kRetryUnreachable, ready))
                std::move(waiting_.begin(), waiting_.end(), std::back_inserter(queue_)), waiting_.clear();
            // stop_ is checked before any work is taken, so shutdown waits for at most the current
            // removal.
            if (stop_)
                return;
            if (queue_.empty())
                continue;
            running_ = std::move(queue_.front());
            queue_.pop_front();
            // The job is copied into running_ so busyWith can see it while this copy runs outside
            // the lock.
            pending = *running_;
        }
        bool ran = true;
        // The journal is read on this thread, behind any removals handed over before it. The
        // removals it finds go to the back of the queue.
        if (pending.readJournal) {
            auto resumed = readJournal(journal);
            std::lock_guard lock(mutex_);
            std::move(resumed.begin(), resumed.end(), std::back_inserter(queue_));
        } else {
            ran = runOne(pending);
        }
        std::lock_guard lock(mutex_);
        if (!ran)
            waiting_.push_back(std::move(pending));
        running_.reset();
        // idle_ is signalled only once nothing more is queued. Waiting removals do not keep
        // waitUntilIdle blocked.
        if (queue_.empty())
            idle_.notify_all();
    }
}

bool RemovalThread::busyWith(const fs::path& folder)
{
    std::lock_guard lock(mutex_);
    const auto touches = [&folder](const Pending& pending) {
        // A pending journal read may bring removals for any folder, so it counts as touching every
        // folder.
        if (pending.readJournal)
            return true;
        const auto folders = foldersOf(pending.job);
        return std::any_of(folders.begin(), folders.end(),
                           [&folder](const fs::path& f) { return foldernesting::nested(f, folder); });
    };
    return (running_ && touches(*running_)) || std::any_of(queue_.begin(), queue_.end(), touches)
        || std::any_of(waiting_.begin(), waiting_.end(), touches);
}

} // namespace

void FileRemoval::setJournalFolder(const std::wstring& folder)
{
    // Call this before run and resumeAtStart. writeEntry and the worker read this path, and
    // without it run writes no entry.
    removals().journal = normalPath(folder);
}

bool FileRemoval::run(Job job, const std::function<bool()>& commit, QObject* context, Done done)
{
    // The entry is written before commit, so an exit after the commit still leaves the deletion on
    // record. A journal that cannot be written does not stop the removal; it then runs without an
    // entry.
    const fs::path entry = writeEntry(job);
    // When commit refuses, the entry is dropped and nothing is deleted. Only a queued removal
    // returns true.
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
    // The journal is read on the worker, not here, so the caller's thread does no disk or library
    // reads.
    Pending reading;
    reading.readJournal = true;
    removals().hand(std::move(reading));
}

bool FileRemoval::busyWith(const std::wstring& folder)
{
    // The folder is normalised and made comparable exactly as a job's folders are in foldersOf, so
    // the two can be compared.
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
