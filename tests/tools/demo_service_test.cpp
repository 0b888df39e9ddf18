// Runs the local demo service as a child process and checks what the client relies on:
// the address line, HEAD and range requests on downloads, the answer envelopes, the
// contents of game and emulator archives, uploads and the misbehaviour switches.

#include "support/demo_service.h"
#include "support/temp_dir.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <thread>
#include <utility>

// Handed to posix_spawn, so the service runs with the test's environment.
extern char** environ;

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The ROM extensions the client accepts per platform (arcade platforms: the zip itself).
const std::map<int, std::set<std::string>> kRomExtensions = {
    {119, {"iso", "img", "bin", "pbp"}}, {120, {"gba", "agb", "bin", "elf", "mb", "zip", "gb"}},
    {121, {"smc", "sfc", "snes"}},       {122, {"sms", "sg", "gen", "smd", "md", "bin"}},
    {124, {"gbc", "cgb", "gb"}},         {125, {"nes", "nsf", "fds", "unf"}},
    {127, {"nds", "ds", "srl"}},         {129, {"iso", "cso", "pbp", "elf", "prx"}},
    {130, {"n64", "rom", "v64", "bin"}}, {131, {"ws", "wsc"}},
    {133, {"cdi", "mds", "nrg", "gdi", "chd"}}, {138, {"exe"}},
    {140, {"elf", "dol", "gcm", "iso", "wbfs", "ciso", "gcz", "wad"}},
    {142, {"iso", "mdf", "nrg", "bin", "img", "cso"}}, {148, {"pce", "hes"}},
};
// Platforms without an extension list. Together with kRomExtensions, 15 entries, they make the 18
// platforms that the emulator groups and emulator types are counted against below.
const std::set<int> kRomSetPlatforms = {123, 126, 146};

// Returns the MD5 digest as lower-case hex, two characters per byte, the form in which filemd5 is
// compared.
std::string md5Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    char text[2 * EVP_MAX_MD_SIZE + 1] = {};
    // A size of 3 lets snprintf write two digits and a terminator; the next pair overwrites that
    // terminator, and the zeroed array ends the text.
    for (unsigned int i = 0; i < length; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
    return text;
}

struct ZipEntry {
    std::string name;
    int mode = 0;
};

// Lists each entry's UTF-8 name and permission bits. An archive that cannot be opened gives an
// empty list, and reading stops at the first header that does not come back ARCHIVE_OK.
std::vector<ZipEntry> zipEntries(const std::string& bytes)
{
    std::vector<ZipEntry> entries;
    struct archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    if (archive_read_open_memory(a, bytes.data(), bytes.size()) == ARCHIVE_OK) {
        struct archive_entry* entry = nullptr;
        while (archive_read_next_header(a, &entry) == ARCHIVE_OK)
            entries.push_back({archive_entry_pathname_utf8(entry), static_cast<int>(archive_entry_perm(entry))});
    }
    archive_read_free(a);
    return entries;
}

// The bytes of the archive's entry of that name; empty when there is none.
std::string zipEntryBytes(const std::string& bytes, const std::string& name)
{
    std::string content;
    struct archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    if (archive_read_open_memory(a, bytes.data(), bytes.size()) == ARCHIVE_OK) {
        struct archive_entry* entry = nullptr;
        while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
            if (archive_entry_pathname_utf8(entry) != name)
                continue;
            char buffer[65536];
            // Reads in 64 KiB chunks until archive_read_data returns 0 at the entry's end or a
            // negative error. Only the first entry of that name is read.
            for (la_ssize_t n; (n = archive_read_data(a, buffer, sizeof buffer)) > 0;)
                content.append(buffer, static_cast<std::size_t>(n));
            break;
        }
    }
    archive_read_free(a);
    return content;
}

std::string extensionOf(const std::string& name)
{
    // Everything after the last dot, lower-cased, so ROM.SFC counts as sfc. A name without a dot
    // gives an empty extension, which no set holds.
    const auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Starts a non-blocking connection to 127.0.0.1:port; -1 when no socket could be made.
int startConnection(int port)
{
    // Non-blocking, so connect returns at once while the handshake goes on, and hundreds can be
    // started together. connect's result is left unchecked because countEstablished reads the
    // outcome through SO_ERROR.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return fd;
}

// How many of the connections complete their handshake within the time given.
int countEstablished(const std::vector<int>& sockets, std::chrono::milliseconds within)
{
    // A socket leaves the set once poll reports it writable or failed, and an SO_ERROR of 0 then
    // counts it as established. Sockets still waiting at the deadline count as not established,
    // and so do -1 entries, which poll ignores.
    std::set<int> waiting(sockets.begin(), sockets.end());
    int established = 0;
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!waiting.empty() && std::chrono::steady_clock::now() < deadline) {
        std::vector<pollfd> polled;
        for (int fd : waiting)
            polled.push_back({fd, POLLOUT, 0});
        // The 50 ms timeout lets the loop see the deadline even when no socket changes.
        poll(polled.data(), polled.size(), 50);
        for (const pollfd& p : polled) {
            if (!(p.revents & (POLLOUT | POLLERR | POLLHUP)))
                continue;
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &length);
            established += error == 0 ? 1 : 0;
            waiting.erase(p.fd);
        }
    }
    return established;
}

int portOf(const std::string& base)
{
    return std::stoi(base.substr(base.rfind(':') + 1));
}

// Each case gets a fresh TempDir and its own service process, started in SetUp and stopped in
// TearDown. base_ and tlsBase_ hold the addresses the service printed, and every request goes
// through client().
class DemoServiceTest : public ::testing::Test {
protected:
    // The archive library converts names through the locale, as the program's does.
    static void SetUpTestSuite() { std::setlocale(LC_CTYPE, "C.UTF-8"); }

    // An ASSERT inside the void helper only returns from it; ASSERT_NO_FATAL_FAILURE turns that
    // into the end of the case.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startService()); }
    void TearDown() override { stopService(); }

    // Starts the service on free ports (or those of the ports file, when given) with
    // the data folder of the test.
    void startService(const std::string& portsFile = {})
    {
        int out[2];
        // The child's stdout is joined to the pipe's write end. The parent closes its own copy
        // after spawning, so fgets sees end of file if the service exits without printing.
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string data = (dir_ / "data").string();
        // Port 0 asks for any free port; with a ports file the service may take the recorded ones
        // instead.
        std::vector<const char*> argv = {DEMO_SERVICE_PATH, "--port", "0", "--https-port", "0", "--data", data.c_str()};
        if (!portsFile.empty())
            argv.insert(argv.end(), {"--ports-file", portsFile.c_str()});
        argv.push_back(nullptr);
        // argv ends with nullptr, and the const_cast suits posix_spawn's char* const* parameter.
        // pid_ is set here, so stopService can end the child even if a later assertion fails.
        ASSERT_EQ(posix_spawn(&pid_, DEMO_SERVICE_PATH, &actions, nullptr, const_cast<char**>(argv.data()), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);

        // The first line is the plain address, the second the TLS listener's.
        FILE* lines = fdopen(out[0], "r");
        // Exactly two lines are read, in order, each with its line ending trimmed; a missing line
        // fails the case.
        for (std::string* address : {&base_, &tlsBase_}) {
            char line[256] = {};
            ASSERT_NE(fgets(line, sizeof line, lines), nullptr) << "the service printed no address";
            *address = line;
            address->erase(address->find_last_not_of("\r\n") + 1);
        }
        fclose(lines);
        // rfind(prefix, 0) == 0 tests that the address starts with the prefix.
        ASSERT_EQ(base_.rfind("http://127.0.0.1:", 0), 0u) << base_;
        ASSERT_EQ(tlsBase_.rfind("https://127.0.0.1:", 0), 0u) << tlsBase_;
    }

    void stopService()
    {
        // A pid_ of -1 means there is nothing to stop, so TearDown after a failed start or an
        // explicit stop does nothing. waitpid reaps the child before any next start.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

    // The bytes the service has read so far, through every kind of read (its rchar).
    uint64_t bytesReadByService() const
    {
        // /proc/<pid>/io is read as name and value pairs. rchar counts the bytes of every
        // read-like call, including those served from the page cache, so a cached file still
        // counts as read.
        std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
        for (std::string name; io >> name;) {
            uint64_t value = 0;
            io >> value;
            if (name == "rchar:")
                return value;
        }
        ADD_FAILURE() << "no read count for the service";
        return 0;
    }

    httplib::Client client() const
    {
        httplib::Client c(base_);
        testsupport::waitAsLongAsTheTests(c);
        return c;
    }

    // A form POST to the client API with the common parameters.
    json clientApi(httplib::Params params) const
    {
        // Params is a multimap, so emplace adds these pairs even when the caller already gave the
        // same keys.
        params.emplace("source", "pc");
        params.emplace("clientparams", "1.0.0| |zh| | |pc1.0");
        auto res = client().Post("/clientapi/", params);
        EXPECT_TRUE(res && res->status == 200);
        // allow_exceptions false makes a body that is not JSON parse to a discarded value instead
        // of throwing.
        return res ? json::parse(res->body, nullptr, false) : json();
    }

    std::string fetch(const std::string& address) const
    {
        // Addresses in answers are absolute. The text after base_ is the path to ask for, so an
        // address on another host fails the case.
        EXPECT_EQ(address.rfind(base_, 0), 0u) << address;
        auto res = client().Get(address.substr(base_.size()));
        EXPECT_TRUE(res && res->status == 200) << address;
        return res ? res->body : std::string();
    }

    void setMode(const json& mode) const
    {
        // The switches go as a JSON body to /__demo/mode. Cases reset them with an empty object
        // right after the request they affect.
        auto res = client().Post("/__demo/mode", mode.dump(), "application/json");
        ASSERT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
    }

    testsupport::TempDir dir_;
    pid_t pid_ = -1;
    std::string base_;
    std::string tlsBase_;
};

// A page asks for all its pictures at once, one connection each. With the service
// frozen, so that it accepts none of them, the kernel must still queue them all,
// instead of dropping all but a handful and making the rest retry for seconds.
TEST_F(DemoServiceTest, ListenersQueueAPageOfConnectionsAtOnce)
{
    // 400 connections within 3 seconds means the listen queue must hold at least 400 handshakes
    // while nothing is accepted.
    constexpr int kConnections = 400;
    for (const std::string* base : {&base_, &tlsBase_}) {
        SCOPED_TRACE(*base);
        std::vector<int> sockets;
        // SIGSTOP freezes the service, so every handshake must complete from the kernel's queue
        // alone.
        ASSERT_EQ(kill(pid_, SIGSTOP), 0);
        for (int i = 0; i < kConnections; ++i)
            sockets.push_back(startConnection(portOf(*base)));
        const int established = countEstablished(sockets, std::chrono::seconds(3));
        // The service is resumed before the sockets close, so the next listener's round and
        // TearDown's SIGTERM find it running.
        kill(pid_, SIGCONT);
        for (int fd : sockets)
            close(fd);
        EXPECT_EQ(established, kConnections);
    }
}

// 400 pictures (220 covers, some twice) asked for together, each on a connection of
// its own as the image loader does. The covers are drawn beforehand, so that the time
// recorded is the service's handling of the connections.
TEST_F(DemoServiceTest, AllPicturesOfAPageRequestedTogetherArrive)
{
    constexpr int kPictures = 400;
    constexpr int kCovers = 220;
    // i % kCovers makes requests 220 to 399 ask again for covers 0 to 179, so 180 covers are asked
    // for twice.
    auto cover = [](int i) { return "/images/cover/" + std::to_string(1000001 + i % kCovers) + ".png"; };
    // Each cover is fetched once beforehand, so that the timed part is only the handling of
    // connections.
    for (int i = 0; i < kCovers; ++i)
        ASSERT_FALSE(fetch(base_ + cover(i)).empty());

    std::atomic<int> arrived{0};
    std::vector<std::thread> requests;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPictures; ++i) {
        // Each thread makes its own client, hence its own connection, and arrived is atomic
        // because the threads count concurrently. cover is captured by reference, which holds
        // because every thread is joined within the case.
        requests.emplace_back([this, i, &arrived, &cover] {
            auto res = client().Get(cover(i));
            if (res && res->status == 200 && !res->body.empty())
                ++arrived;
        });
    }
    for (auto& request : requests)
        request.join();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(arrived, kPictures);
    // The elapsed time is only recorded as a property of the case, not asserted.
    RecordProperty("elapsed_ms", static_cast<int>(elapsed.count()));
}

TEST_F(DemoServiceTest, DownloadAnswersHeadAndRangeRequests)
{
    const json urls = clientApi({{"model", "user"}, {"action", "downfile"}, {"uid", "1"}, {"ticket", "t"}, {"gameid", "1000001"}});
    ASSERT_EQ(urls.value("status", 0), 1);
    // fileurl is absolute; cutting base_'s length from it leaves the path for Head and the ranged
    // requests.
    const std::string path = urls["fileurl"].get<std::string>().substr(base_.size());
    const std::string whole = fetch(urls["fileurl"]);
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(md5Hex(whole), urls["filemd5"]);
    // The first filelist entry is a mirror address, which must serve identical bytes.
    EXPECT_EQ(fetch(urls["filelist"][0]), whole) << "the mirror serves the same file";

    auto head = client().Head(path);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(whole.size()));
    EXPECT_TRUE(head->body.empty());

    // An open-ended range from byte 1000. For a 5000-byte file the answer is 206 with
    // Content-Range bytes 1000-4999/5000 and the last 4000 bytes; substr(1000) needs at least 1000
    // bytes.
    auto tail = client().Get(path, {{"Range", "bytes=1000-"}});
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->status, 206);
    EXPECT_EQ(tail->get_header_value("Content-Range"),
              "bytes 1000-" + std::to_string(whole.size() - 1) + "/" + std::to_string(whole.size()));
    EXPECT_EQ(tail->body, whole.substr(1000));

    // A range that starts at the file's size asks for nothing, and must be refused with 416.
    auto beyond = client().Get(path, {{"Range", "bytes=" + std::to_string(whole.size()) + "-"}});
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->status, 416);
}

// A single archive far larger than the catalogue's (put in place of a game's): the
// download-address answer carries its digest, which took longer to work out than the
// client waits for an answer when the file was read for each answer. It is read once;
// later answers, also those of the next run, come without reading it again, and a
// file changed since is read anew.
TEST_F(DemoServiceTest, LargeArchiveIsDigestedOnceAcrossRuns)
{
    // 64 MiB. Answers counted as not reading the file must read less than a sixteenth of it, 4
    // MiB.
    constexpr size_t kSize = 64u << 20;
    const httplib::Params ask = {{"model", "user"}, {"action", "downfile"}, {"uid", "1"}, {"ticket", "t"},
                                 {"gameid", "1000001"}};
    const std::string address = clientApi(ask).value("fileurl", "");
    ASSERT_EQ(address.rfind(base_ + "/files/", 0), 0u) << address;
    // Relative to dir_: the part of the address after /files/, under data/files.
    const std::filesystem::path archive = std::filesystem::path("data/files") / address.substr((base_ + "/files/").size());
    ASSERT_TRUE(std::filesystem::exists(dir_ / archive));
    std::string bytes(kSize, '\0');
    for (size_t i = 0; i < kSize; ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    dir_.write(archive, bytes);

    struct Step {
        const char* label;
        std::function<void()> before;
        bool readsTheFile;
    };
    // Order matters. The second answer and the next run rely on the digest kept since the first.
    // The change counts as new only after the file was digested once. The next run stops and
    // starts the service, so the digest must outlast the process.
    const Step steps[] = {
        {"first answer", [] {}, true},
        {"second answer", [] {}, false},
        {"next run", [this] { stopService(); startService(); }, false},
        {"file changed", [&] { bytes += "more"; dir_.write(archive, bytes); }, true},
        {"answer after the change", [] {}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        ASSERT_NO_FATAL_FAILURE(step.before());
        // The counts are taken around a single answer, after before() has run, so a restart's new
        // pid_ is already in place.
        const uint64_t readBefore = bytesReadByService();
        const json answer = clientApi(ask);
        const uint64_t read = bytesReadByService() - readBefore;
        // md5Hex(bytes) follows the file's current content, including the text appended at the
        // change.
        EXPECT_EQ(answer.value("filemd5", ""), md5Hex(bytes));
        if (step.readsTheFile)
            EXPECT_GE(read, bytes.size());
        else
            EXPECT_LT(read, bytes.size() / 16);
    }
}

// With a ports file the service listens where the last run did, so that the addresses
// a client keeps stay valid; a port another program listens on meanwhile (a service of
// an earlier run left running) is given up for a free one rather than shared with it.
TEST_F(DemoServiceTest, PortsFileKeepsThePortsWhileTheyAreFree)
{
    const std::string ports = (dir_ / "ports").string();
    // The service from SetUp is stopped so that the first run with the ports file picks free ports
    // and records them.
    stopService();
    ASSERT_NO_FATAL_FAILURE(startService(ports));
    const std::pair first{base_, tlsBase_};

    stopService();
    ASSERT_NO_FATAL_FAILURE(startService(ports));
    EXPECT_EQ(std::pair(base_, tlsBase_), first) << "the next run moved";

    // std::exchange keeps the running service out of stopService, so the third start finds its
    // ports taken. That service is terminated and reaped by hand at the end.
    const pid_t running = std::exchange(pid_, -1);
    ASSERT_NO_FATAL_FAILURE(startService(ports));
    EXPECT_NE(base_, first.first) << "a port shared with the service still running";
    EXPECT_NE(tlsBase_, first.second) << "a port shared with the service still running";
    // The service that moved must still answer at its new address.
    EXPECT_TRUE(clientApi({{"model", "appstore"}, {"action", "gameinfo"}, {"gameid", "1000002"}}).contains("gameinfo"));
    kill(running, SIGTERM);
    waitpid(running, nullptr, 0);
}

TEST_F(DemoServiceTest, ClientApiAnswersCarryTheStatusEnvelopeAndTheirRecord)
{
    struct Case {
        httplib::Params params;
        const char* member;       // the record member the client reads
        json::value_t type;
    };
    const Case cases[] = {
        {{{"model", "appstore"}, {"action", "pc_index"}}, "game_list_totalhot", json::value_t::array},
        {{{"model", "appstore"}, {"action", "gamelist"}, {"page", "1"}, {"pagesize", "40"}, {"orderby", "hot"}},
         "gamelist", json::value_t::array},
        {{{"model", "appstore"}, {"action", "searchforkey"}, {"keyword", "星际"}}, "data", json::value_t::array},
        {{{"model", "appstore"}, {"action", "gameinfo"}, {"gameid", "1000002"}}, "gameinfo", json::value_t::object},
        {{{"model", "user"}, {"action", "register"}, {"is_app", "9"}, {"password", "abcd1234"}}, "ticket",
         json::value_t::string},
    };
    for (const auto& c : cases) {
        // Every case carries an action parameter, which names the case in the trace.
        SCOPED_TRACE(c.params.find("action")->second);
        const json answer = clientApi(c.params);
        EXPECT_EQ(answer.value("status", 0), 1) << answer.dump();
        ASSERT_TRUE(answer.contains(c.member)) << answer.dump();
        EXPECT_EQ(answer[c.member].type(), c.type);
    }

    const json unknownGame = clientApi({{"model", "appstore"}, {"action", "gameinfo"}, {"gameid", "42"}});
    // The default of 1 would make a missing status look like success, so the check needs a status
    // present and other than 1.
    EXPECT_NE(unknownGame.value("status", 1), 1);
    EXPECT_TRUE(unknownGame["msg"].is_string());
    const json noTicket = clientApi({{"model", "user"}, {"action", "downfile"}, {"gameid", "1000001"}});
    EXPECT_EQ(noTicket.value("status", 0), -9);
}

TEST_F(DemoServiceTest, GameListFiltersAndPagesTheCatalogue)
{
    // page 0 with pagesize 1 still answers one game. count comes as a string, hence stoi.
    const json all = clientApi({{"model", "appstore"}, {"action", "gamelist"}, {"page", "0"}, {"pagesize", "1"}, {"orderby", "new"}});
    EXPECT_GE(std::stoi(all["count"].get<std::string>()), 200);
    EXPECT_EQ(all["gamelist"].size(), 1u);
    // One emulator group per platform: 15 with extensions plus 3 ROM-set platforms gives 18.
    EXPECT_EQ(all["emulatorgroup"].size(), kRomExtensions.size() + kRomSetPlatforms.size());

    // A later page filtered by emulatorid must hold only games whose emulatorid is the string 125.
    const json fc = clientApi({{"model", "appstore"}, {"action", "gamelist"}, {"page", "2"}, {"pagesize", "5"},
                               {"orderby", "hot"}, {"emulatorid", "125"}});
    ASSERT_FALSE(fc["gamelist"].empty());
    for (const auto& game : fc["gamelist"])
        EXPECT_EQ(game["emulatorid"], "125");
}

// Every platform's games download as archives of the size the catalogue states, whose
// files the client takes for ROMs.
TEST_F(DemoServiceTest, GameArchivesHoldRomFilesOfTheirPlatform)
{
    for (const auto& platform : kRomExtensions) {
        SCOPED_TRACE(platform.first);
        const json list = clientApi({{"model", "appstore"}, {"action", "gamelist"}, {"page", "1"}, {"pagesize", "40"},
                                     {"orderby", "new"}, {"emulatorid", std::to_string(platform.first)}});
        ASSERT_FALSE(list["gamelist"].empty());
        for (const auto& game : list["gamelist"]) {
            const json urls = clientApi({{"model", "user"}, {"action", "downfile"}, {"uid", "1"}, {"ticket", "t"},
                                         {"gameid", game["gameid"].get<std::string>()}});
            std::string archive;
            // A volume other than "0" means a download in parts. volumeurl lists them separated by
            // commas, each address followed by | and more text. For u1|x,u2|y the case fetches u1,
            // then u2, and joins the bytes.
            if (urls["volume"] != "0") {
                std::string volumes = urls["volumeurl"];
                for (std::size_t start = 0; start < volumes.size();) {
                    // find gives npos after the last part; min turns that into the text's end, and
                    // start then passes the size and ends the loop.
                    const std::size_t end = std::min(volumes.find(',', start), volumes.size());
                    const std::string volume = volumes.substr(start, end - start);
                    archive += fetch(volume.substr(0, volume.find('|')));
                    start = end + 1;
                }
            } else {
                archive = fetch(urls["fileurl"]);
            }
            // The catalogue states what the download weighs, the archive's own records aside.
            const double stated = std::stod(game["filesize"].get<std::string>());
            // The tolerance is 1 KiB plus 1%: a stated 200000 bytes allows 200000 ± 3024.
            EXPECT_NEAR(static_cast<double>(archive.size()), stated, 1024 + stated / 100) << game["gameid"];
            const auto entries = zipEntries(archive);
            ASSERT_FALSE(entries.empty()) << game["gameid"];
            std::size_t roms = 0;
            for (const auto& e : entries)
                roms += platform.second.count(extensionOf(e.name));
            EXPECT_GT(roms, 0u) << game["gameid"] << " " << entries.front().name;
            // playurl, when present, must name an entry of the archive exactly.
            if (game.contains("playurl")) {
                EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                        [&](const ZipEntry& e) { return e.name == game["playurl"]; }));
            }
        }
    }
}

// A PC game's program is the Windows stand-in built beside the service, which Wine
// runs, where MinGW-w64 built one.
TEST_F(DemoServiceTest, PcGamesCarryTheWindowsStandinAsTheirProgram)
{
    const fs::path standin = fs::path(DEMO_SERVICE_PATH).parent_path() / "windows/standin-emulator.exe";
    if (!fs::exists(standin))
        GTEST_SKIP() << "no Windows stand-in built (MinGW-w64 missing)";
    std::ifstream in(standin, std::ios::binary);
    const std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const json list = clientApi({{"model", "appstore"}, {"action", "gamelist"}, {"page", "1"}, {"pagesize", "40"},
                                 {"orderby", "new"}, {"emulatorid", "138"}});
    ASSERT_FALSE(list["gamelist"].empty());
    for (const auto& game : list["gamelist"]) {
        const json urls = clientApi({{"model", "user"}, {"action", "downfile"}, {"uid", "1"}, {"ticket", "t"},
                                     {"gameid", game["gameid"].get<std::string>()}});
        EXPECT_EQ(zipEntryBytes(fetch(urls["fileurl"]), game["playurl"]), program) << game["gameid"];
    }
}

TEST_F(DemoServiceTest, EmulatorArchivesHoldTheStandinAndEveryConfigurationSource)
{
    auto res = client().Get("/index/index/emulators/");
    ASSERT_TRUE(res && res->status == 200);
    const json answer = json::parse(res->body);
    std::set<int> platforms;
    // data maps group names to arrays of emulators. Every emulator's archive is checked, and
    // platforms collects their emulatortype values.
    for (const auto& [group, emulators] : answer["data"].items()) {
        for (const auto& emulator : emulators) {
            SCOPED_TRACE(emulator["name"].get<std::string>());
            platforms.insert(emulator["emulatortype"].get<int>());
            const auto entries = zipEntries(fetch(emulator["downloadurl"]));
            std::map<std::string, int> modes;
            for (const auto& e : entries)
                modes[e.name] = e.mode;
            const std::string program = emulator["execute"][0];
            ASSERT_TRUE(modes.count(program));
            // 0111 are the execute bits of owner, group and others, and all three must be set.
            EXPECT_EQ(modes[program] & 0111, 0111) << "the program must be executable";
            for (const char* list : {"keyconfig", "setconfig"}) {
                for (const auto& item : emulator[list]) {
                    // A source containing ~ is replaced by its defaultsource. Each resulting name
                    // must exist under both GamePadCfg/ and KeyBoardCfg/.
                    const std::string source = item["source"].get<std::string>().find('~') == std::string::npos
                                                   ? item["source"].get<std::string>()
                                                   : item["defaultsource"].get<std::string>();
                    EXPECT_TRUE(modes.count("GamePadCfg/" + source)) << source;
                    EXPECT_TRUE(modes.count("KeyBoardCfg/" + source)) << source;
                }
            }
        }
    }
    // Every platform needs an emulator: the distinct types must number the 18 platforms.
    EXPECT_EQ(platforms.size(), kRomExtensions.size() + kRomSetPlatforms.size());
}

TEST_F(DemoServiceTest, TlsListenerIsTrustedThroughTheTestAuthority)
{
    httplib::Client trusting(tlsBase_);
    // Trust comes only from the CA file in the service's data folder, with verification turned on
    // explicitly.
    trusting.set_ca_cert_path((dir_ / "data" / "tls" / "ca.pem").c_str());
    trusting.enable_server_certificate_verification(true);
    auto res = trusting.Post("/pc_version.php", httplib::Params{{"v", "1.0.0"}});
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    const json update = json::parse(res->body);
    // The update's download address must point at the TLS listener's files.
    EXPECT_EQ(update["downloadurl"].get<std::string>().rfind(tlsBase_ + "/files/", 0), 0u) << update.dump();

    httplib::Client distrusting(tlsBase_);
    distrusting.enable_server_certificate_verification(true);
    auto refused = distrusting.Get("/api/index/contactus/");
    // Without that CA the default trust must reject the certificate, with the error
    // SSLServerVerification.
    ASSERT_FALSE(refused) << "only the test authority vouches for the listener";
    EXPECT_EQ(refused.error(), httplib::Error::SSLServerVerification);
}

TEST_F(DemoServiceTest, UploadLandsInTheUploadsFolderAndIsServedBack)
{
    // One multipart item named file, carrying the content and the file name.
    const httplib::MultipartFormDataItems items = {{"file", "log line\n", "orvane.log", "text/plain"}};
    auto res = client().Post("/index/index/upload", items);
    ASSERT_TRUE(res && res->status == 200);
    const json answer = json::parse(res->body);
    ASSERT_EQ(answer["code"], 1);
    // The stored file sits under data/uploads with the name 1-orvane.log and the uploaded bytes
    // unchanged.
    EXPECT_EQ(testsupport::readFile(dir_ / "data" / "uploads" / "1-orvane.log"), "log line\n");
    EXPECT_EQ(fetch(answer["data"]["fullurl"]), "log line\n");
}

TEST_F(DemoServiceTest, DripSendsJsonAnswersAByteAtATimeAfterTheirLength)
{
    auto normal = client().Get("/api/index/contactus/");
    ASSERT_TRUE(normal && normal->status == 200);
    // The plain answer fetched first gives the full body length, which the dripped answer's header
    // must promise.
    setMode({{"drip_ms", 100}});
    std::string length;
    size_t received = 0;
    const auto start = std::chrono::steady_clock::now();
    // The content receiver returns false once 4 bytes have come, which ends the download, so the
    // case waits for four drips rather than the whole body.
    client().Get(
        "/api/index/contactus/",
        [&length](const httplib::Response& res) {
            length = res.get_header_value("Content-Length");
            return true;
        },
        [&received](const char*, size_t bytes) {
            received += bytes;
            return received < 4;
        });
    const auto took = std::chrono::steady_clock::now() - start;
    setMode(json::object());

    EXPECT_EQ(length, std::to_string(normal->body.size())) << "the headers must promise the whole answer";
    EXPECT_GE(received, 4u);
    // At 100 ms per byte, four bytes have at least three pauses between them, 300 ms.
    EXPECT_GE(took, std::chrono::milliseconds(300)) << "four bytes came without the pauses between them";
}

// Only the first member of the name in an answer takes the value: the first emulator's
// description, the others keep theirs.
TEST_F(DemoServiceTest, ReplaceFirstChangesOneMemberOfAnAnswer)
{
    // Reset right after the one request, so that the switch affects no later request of the case.
    setMode({{"replace_first", {{"description", "replaced"}}}});
    const auto answer = client().Get("/index/index/emulators/");
    setMode(json::object());
    ASSERT_TRUE(answer && answer->status == 200);
    const json catalogue = json::parse(answer->body);
    int replaced = 0;
    int kept = 0;
    for (const auto& [platform, emulators] : catalogue["data"].items()) {
        for (const json& emulator : emulators)
            ++(emulator["description"] == "replaced" ? replaced : kept);
    }
    EXPECT_EQ(replaced, 1);
    EXPECT_GT(kept, 0);
}

// Lengthening reaches the first text of every member name, at any depth, and leaves
// the later ones, numbers written as digits, tickets and addresses as they are.
TEST_F(DemoServiceTest, LengthenMakesTheFirstTextOfEveryNameLong)
{
    const auto plain = client().Get("/index/index/emulators/");
    setMode({{"lengthen", 64}});
    const auto lengthened = client().Get("/index/index/emulators/");
    setMode(json::object());
    ASSERT_TRUE(plain && plain->status == 200 && lengthened && lengthened->status == 200);
    const json before = json::parse(plain->body)["data"];
    const json after = json::parse(lengthened->body)["data"];
    const json& first = after.begin()->at(0);
    const json& firstBefore = before.begin()->at(0);
    // Each of these texts must start with its old value and grow by at least 64 characters.
    for (const char* text : {"description", "name", "version"}) {
        SCOPED_TRACE(text);
        const std::string was = firstBefore[text];
        EXPECT_EQ(first[text].get<std::string>().rfind(was, 0), 0u);
        EXPECT_GE(first[text].get<std::string>().size(), was.size() + 64);
    }
    EXPECT_EQ(first["downloadurl"], firstBefore["downloadurl"]);
    EXPECT_EQ(first["emulatorid"], firstBefore["emulatorid"]);
    // Needs a second group. Its first emulator must be unchanged, since the names already had
    // their first text in the first group.
    ASSERT_GT(after.size(), 1u);
    EXPECT_EQ(std::next(after.begin())->at(0), std::next(before.begin())->at(0))
        << "only the first of each name is lengthened";

    setMode({{"lengthen", 64}});
    const json user = clientApi({{"model", "user"}, {"action", "register"}, {"is_app", "9"}, {"password", "abcd1234"}});
    setMode(json::object());
    // The ticket keeps its 32 characters, while username, a first text of its name, reaches at
    // least 64.
    EXPECT_EQ(user["ticket"].get<std::string>().size(), 32u) << "the ticket is sent back as it came";
    EXPECT_GE(user["username"].get<std::string>().size(), 64u);
}

// An answer to a path named in drip_paths drips from its first byte, status line and
// headers included, so that even a HEAD answer keeps its client waiting; other paths
// and the TLS listener answer as usual.
TEST_F(DemoServiceTest, DripPathsSendTheWholeAnswerAByteAtATime)
{
    // Drips 100 ms per byte for paths starting with /files/. The raw socket lets the case see
    // single bytes, which an HTTP client would hide.
    setMode({{"drip_paths", {{"/files/", 100}}}});
    const int sock = startConnection(portOf(base_));
    ASSERT_GE(sock, 0);
    // The socket is non-blocking, so the case waits for the handshake before sending.
    ASSERT_GT(countEstablished({sock}, std::chrono::seconds(5)), 0);
    const std::string head = "HEAD /files/games/1000001.zip HTTP/1.1\r\nHost: demo\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(send(sock, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    std::string received;
    const auto start = std::chrono::steady_clock::now();
    // Every recv must bring exactly one byte. Five bytes take at least four pauses, 400 ms, and
    // must be the start of the status line.
    while (received.size() < 5) {
        pollfd polled{sock, POLLIN, 0};
        // A 5-second poll timeout turns a stalled answer into a failure instead of a hang.
        ASSERT_EQ(poll(&polled, 1, 5000), 1) << "the answer stopped after " << received.size() << " bytes";
        char byte[16];
        const ssize_t got = recv(sock, byte, sizeof byte, 0);
        ASSERT_GT(got, 0);
        EXPECT_EQ(got, 1) << "more than a byte came at once";
        received.append(byte, static_cast<size_t>(got));
    }
    const auto took = std::chrono::steady_clock::now() - start;
    close(sock);
    EXPECT_EQ(received, "HTTP/");
    EXPECT_GE(took, std::chrono::milliseconds(400)) << "five bytes came without the pauses between them";

    const auto elsewhere = std::chrono::steady_clock::now();
    auto other = client().Get("/api/index/contactus/");
    ASSERT_TRUE(other && other->status == 200);
    httplib::Client tls(tlsBase_);
    tls.set_ca_cert_path((dir_ / "data" / "tls" / "ca.pem").c_str());
    auto overTls = tls.Head("/files/games/1000001.zip");
    ASSERT_TRUE(overTls) << httplib::to_string(overTls.error());
    EXPECT_EQ(overTls->status, 200);
    // Both the other path and the TLS HEAD must finish within 3 seconds, so neither was dripped.
    EXPECT_LT(std::chrono::steady_clock::now() - elsewhere, std::chrono::seconds(3)) << "other answers dripped too";

    // A path without its leading slash and a negative delay must both be refused with 400.
    for (const char* bad : {R"({"drip_paths":{"files/":5}})", R"({"drip_paths":{"/files/":-1}})"}) {
        auto refused = client().Post("/__demo/mode", bad, "application/json");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 400) << bad;
    }
}

TEST_F(DemoServiceTest, MisbehaviourSwitchesTakeEffectAndReset)
{
    struct Case {
        json mode;
        std::function<void(const httplib::Result&)> check;
    };
    const std::string download = "/files/games/1000001.zip";
    // The cases run in order against the contactus path, each after its own setMode. drop_mid_body
    // expects no result at all, since the body ends early.
    const Case cases[] = {
        {{{"fail", {{"/api/index/contactus/", 404}}}},
         [](const httplib::Result& r) { ASSERT_TRUE(r); EXPECT_EQ(r->status, 404); }},
        {{{"status", -9}},
         [](const httplib::Result& r) { ASSERT_TRUE(r); EXPECT_EQ(json::parse(r->body)["status"], -9); }},
        {{{"malformed_json", true}},
         [](const httplib::Result& r) { ASSERT_TRUE(r); EXPECT_TRUE(json::parse(r->body, nullptr, false).is_discarded()); }},
        {{{"drop_mid_body", true}},
         [](const httplib::Result& r) { EXPECT_FALSE(r) << "the body must stop halfway"; }},
        {{{"hostile_names", true}},
         [](const httplib::Result& r) {
             ASSERT_TRUE(r);
             const json contact = json::parse(r->body);
             EXPECT_EQ(contact["email"].get<std::string>().rfind("<b>Hostile</b><img src=\"file:///etc/passwd\">", 0), 0u);
             EXPECT_EQ(contact["website"].get<std::string>().find("Hostile"), std::string::npos) << "addresses stay usable";
         }},
        {{{"huge_answers", "long_head"}},
         [](const httplib::Result& r) {
             ASSERT_TRUE(r);
             // long_head sends filler headers up to at least X-Filler-1023, each of 1000 x
             // characters, before a normal body.
             EXPECT_EQ(r->get_header_value("X-Filler-1023"), std::string(1000, 'x'));
             EXPECT_EQ(json::parse(r->body)["status"], 1);
         }},
        {{{"huge_answers", "tiny_values"}},
         [](const httplib::Result& r) {
             ASSERT_TRUE(r);
             // The body is exactly 16 MiB less 1024 bytes, 16776192 bytes, and its data array ends
             // in 0.
             EXPECT_EQ(r->body.size(), (size_t(16) << 20) - 1024);
             EXPECT_EQ(json::parse(r->body)["data"].back(), 0);
         }},
        {{{"replace", {{"qq", "123"}, {"absent", 1}}}},
         [](const httplib::Result& r) {
             ASSERT_TRUE(r);
             const json answer = json::parse(r->body);
             EXPECT_EQ(answer["qq"], "123") << answer.dump();
             // Keys the answer lacks, such as absent, must not be added.
             EXPECT_FALSE(answer.contains("absent")) << "only members the answer has are replaced";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode.dump());
        setMode(c.mode);
        c.check(client().Get("/api/index/contactus/"));
    }

    // With ignore_range the Range header is ignored: the whole file comes with 200, and
    // Content-Length must match that full body.
    setMode({{"ignore_range", true}});
    auto whole = client().Get(download, {{"Range", "bytes=10-"}});
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->get_header_value("Content-Length"), std::to_string(whole->body.size()));

    setMode(json::object());
    auto normal = client().Get("/api/index/contactus/");
    ASSERT_TRUE(normal && normal->status == 200);
    // After the reset, contactus has no status member, so the earlier status switch is gone.
    EXPECT_FALSE(json::parse(normal->body).contains("status"));

    auto badSwitch = client().Post("/__demo/mode", R"({"delay":5})", "application/json");
    ASSERT_TRUE(badSwitch);
    // delay is not a known switch, and an unknown name must get 400.
    EXPECT_EQ(badSwitch->status, 400) << "an unknown switch is refused";
}

} // namespace
