#include "utils/FileTransfer.h"

#include "utils/web/AnswerReading.h"
#include "utils/web/Redirects.h"
#include "utils/web/TransportErrors.h"

#include <helmkit/request_watch.h>
#include <helmkit/strings.h>
#include <httpread/Client.h>

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The first byte position of "bytes first-last/size"; empty when it cannot be read.
std::optional<int64_t> contentRangeStart(const httplib::Response& res)
{
    const std::string value = res.get_header_value("Content-Range");
    const std::string unit = "bytes ";
    if (value.compare(0, unit.size(), unit) != 0)
        return std::nullopt;
    int64_t start = 0;
    size_t pos = unit.size();
    if (pos >= value.size() || value[pos] < '0' || value[pos] > '9')
        return std::nullopt;
    for (; pos < value.size() && value[pos] >= '0' && value[pos] <= '9'; ++pos) {
        if (start > (INT64_MAX - 9) / 10)
            return std::nullopt;
        start = start * 10 + (value[pos] - '0');
    }
    if (pos >= value.size() || value[pos] != '-')
        return std::nullopt;
    return start;
}

// Few enough calls to cost nothing next to the copying. Not larger: where the page
// cache gives an aligned write of 256 KiB or more a large folio of its own (Linux 6.x
// with ext4), 1 MiB blocks measured three to five times the system time of 128 KiB
// ones.
constexpr size_t kWriteBlockBytes = 128 * 1024;

// The partial file, written a block at a time: the client hands the body over in
// pieces of a few KiB, which are gathered here and written with one call per block.
// A failure keeps its system error number in error().
class PartialFile {
public:
    PartialFile() { block_.reserve(kWriteBlockBytes); }
    ~PartialFile() { close(); }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Opens the file for appending, or emptied.
    bool open(const std::wstring& path, bool append)
    {
        fd_ = ::open(helmkit::wideToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC),
                     0666);
        return fd_ >= 0 || fail();
    }

    bool append(const char* data, size_t length)
    {
        if (block_.size() + length > kWriteBlockBytes && !flush())
            return false;
        block_.insert(block_.end(), data, data + length);
        return true;
    }

    // Drops everything written so far; later pieces start the file again.
    bool truncate()
    {
        block_.clear();
        return ::ftruncate(fd_, 0) == 0 || fail();
    }

    // Writes what is gathered and closes the file; true when both succeeded.
    bool close()
    {
        if (fd_ < 0)
            return error_ == 0;
        const bool flushed = flush();
        const bool closed = ::close(fd_) == 0 || fail();
        fd_ = -1;
        return flushed && closed;
    }

    int error() const { return error_; }

private:
    bool flush()
    {
        for (size_t done = 0; done < block_.size();) {
            const ssize_t wrote = ::write(fd_, block_.data() + done, block_.size() - done);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return fail();
            done += static_cast<size_t>(wrote);
        }
        block_.clear();
        return true;
    }

    bool fail()
    {
        if (error_ == 0)
            error_ = errno != 0 ? errno : EIO;
        return false;
    }

    int fd_ = -1;
    int error_ = 0;
    std::vector<char> block_;
};

constexpr std::chrono::seconds kReadLimit{30};

// What a file's body may read between two pieces handed over to be written (chunk
// lines, compressed bytes): a real body needs a few bytes, a head's worth is plenty.
constexpr std::uint64_t kBytesBetweenPieces = httpread::kMaxHeadBytes;

std::shared_ptr<httplib::ClientImpl> makeClient(const std::string& origin, helmkit::RequestWatch& watch,
                                                std::shared_ptr<httpread::ReadBudget> budget)
{
    auto client = httpread::makeClient(origin, std::move(budget));
    if (!client)
        return client;
    client->set_connection_timeout(300, 0);
    client->set_read_timeout(kReadLimit.count(), 0);
    client->set_write_timeout(5, 0);
    client->set_keep_alive(false);
    client->set_follow_location(false);
    client->enable_server_certificate_verification(true);
    client->set_socket_options(watch.socketHook());
    return client;
}

} // namespace

FileTransfer::Result FileTransfer::run(const Request& request, const Progress& progress,
                                       const std::function<void()>& restarted)
{
    Result result;
    helmkit::RequestWatch watch(std::nullopt, helmkit::RequestGroup::current());
    if (watch.end() != helmkit::RequestWatch::End::None) {
        result.outcome = Outcome::Cancelled;
        return result;
    }
    PartialFile file;
    if (!file.open(request.partialPath, request.offset > 0)) {
        result.outcome = Outcome::OpenFailed;
        result.writeError = file.error();
        return result;
    }

    std::optional<Outcome> failure;  // our own reason to stop, told apart from a cancel
    auto failWrite = [&] {
        failure = Outcome::WriteFailed;
        return false;
    };
    auto passTotal = [&] {
        failure = Outcome::PastTotal;
        return false;
    };
    bool writeBody = false;
    bool fileHoldsOffset = request.offset > 0;
    int64_t held = request.offset;  // what the partial file holds, with this answer's body so far
    const auto room = [&] { return std::max<int64_t>(request.total - held, 0); };
    ReadSilence silence(kReadLimit);
    std::shared_ptr<httpread::ReadBudget> budget;  // the current hop's

    auto onResponse = [&](const httplib::Response& res) {
        silence.arrived();
        writeBody = false;
        if (res.status == 206) {
            const int64_t expected = fileHoldsOffset ? request.offset : 0;
            if (contentRangeStart(res) != expected) {
                failure = Outcome::BadRange;
                return false;
            }
            writeBody = true;
        } else if (res.status == 200) {
            if (fileHoldsOffset) {
                // The server sends the whole file: start the partial file over.
                if (!file.truncate())
                    return failWrite();
                fileHoldsOffset = false;
                restarted();
            }
            writeBody = true;
        }
        held = fileHoldsOffset ? request.offset : 0;
        // A file's body is bounded by what the file can take (below); an error page or
        // a redirect's body, which is not kept, by what any answer may be.
        budget->allowMore(writeBody ? kBytesBetweenPieces : kMaxAnswerBytes);
        const auto length = statedContentLength(res);
        if (writeBody && length && *length > static_cast<uint64_t>(room()))
            return passTotal();
        return true;
    };
    auto onContent = [&](const char* data, size_t length) {
        silence.arrived();
        if (!writeBody)
            return true;  // an error page or a redirect's body
        if (static_cast<uint64_t>(room()) < length)
            return passTotal();
        budget->allowMore(kBytesBetweenPieces);
        held += static_cast<int64_t>(length);
        return file.append(data, length) || failWrite();
    };

    httplib::Headers headers;
    if (request.offset > 0)
        headers.emplace("Range", "bytes=" + std::to_string(request.offset) + "-");

    httplib::Result res = sendFollowingRedirects(
        request.base, request.path,
        [&](const std::string& origin) {
            budget = std::make_shared<httpread::ReadBudget>();
            return makeClient(origin, watch, budget);
        },
        [&](httplib::ClientImpl& client, const std::string& path) {
            return client.Get(path, headers, onResponse, onContent, progress);
        });
    const bool closed = file.close();

    if (failure) {
        result.outcome = *failure;
        result.writeError = file.error();
    } else if (watch.end() != helmkit::RequestWatch::End::None || (!res && res.error() == httplib::Error::Canceled)) {
        result.outcome = Outcome::Cancelled;
    } else if (!res) {
        const httplib::Error error = budget && budget->exceeded() ? kAnswerTooLarge : silence.judged(res.error());
        result.outcome = Outcome::NetworkError;
        result.errorCode = static_cast<int>(error);
        result.text = transportErrorText(error);
    } else if (!writeBody) {
        result.outcome = Outcome::HttpStatus;
        result.status = res->status;
        result.text = res->reason;
    } else {
        result.outcome = closed ? Outcome::Complete : Outcome::WriteFailed;
        result.writeError = file.error();
        result.status = res->status;
    }
    return result;
}

