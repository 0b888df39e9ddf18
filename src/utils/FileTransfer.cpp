#include "utils/FileTransfer.h"

#include "utils/web/Redirects.h"
#include "utils/web/TransportErrors.h"

#include <helmkit/strings.h>

#include <httplib.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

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

} // namespace

std::shared_ptr<httplib::Client> FileTransfer::makeClient(const std::string& origin)
{
    auto client = std::make_shared<httplib::Client>(origin);
    client->set_connection_timeout(300, 0);
    client->set_read_timeout(30, 0);
    client->set_write_timeout(5, 0);
    client->set_keep_alive(false);
    client->set_follow_location(false);
    client->enable_server_certificate_verification(true);
    std::lock_guard lock(mutex_);
    client_ = client;
    return client;
}

FileTransfer::Result FileTransfer::run(const Request& request, const Progress& progress,
                                       const std::function<void()>& restarted)
{
    Result result;
    {
        std::lock_guard lock(mutex_);
        if (aborted_) {
            result.outcome = Outcome::Cancelled;
            return result;
        }
    }
    std::FILE* file = std::fopen(helmkit::wideToUtf8(request.partialPath).c_str(), request.offset > 0 ? "ab" : "wb");
    if (!file) {
        result.outcome = Outcome::OpenFailed;
        return result;
    }
    // The client hands the body over in small chunks; write them in large blocks.
    std::vector<char> buffer(1 << 20);
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());

    std::optional<Outcome> failure;  // our own reason to stop, told apart from a cancel
    int writeError = 0;
    auto failWrite = [&] {
        failure = Outcome::WriteFailed;
        writeError = errno;
        return false;
    };
    bool writeBody = false;
    bool fileHoldsOffset = request.offset > 0;

    auto onResponse = [&](const httplib::Response& res) {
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
                if (std::fflush(file) != 0 || ftruncate(fileno(file), 0) != 0)
                    return failWrite();
                fileHoldsOffset = false;
                restarted();
            }
            writeBody = true;
        }
        return true;
    };
    auto onContent = [&](const char* data, size_t length) {
        if (!writeBody)
            return true;  // an error page or a redirect's body
        if (std::fwrite(data, 1, length, file) != length)
            return failWrite();
        return true;
    };

    httplib::Headers headers;
    if (request.offset > 0)
        headers.emplace("Range", "bytes=" + std::to_string(request.offset) + "-");

    httplib::Result res = sendFollowingRedirects(
        request.base, request.path, [this](const std::string& origin) { return makeClient(origin); },
        [&](httplib::Client& client, const std::string& path) {
            return client.Get(path, headers, onResponse, onContent, progress);
        });
    const bool closed = std::fclose(file) == 0;
    const int closeError = closed ? 0 : errno;

    bool aborted = false;
    {
        std::lock_guard lock(mutex_);
        client_.reset();
        aborted = aborted_;
    }

    if (failure) {
        result.outcome = *failure;
        result.writeError = writeError;
    } else if (aborted || (!res && res.error() == httplib::Error::Canceled)) {
        result.outcome = Outcome::Cancelled;
    } else if (!res) {
        result.outcome = Outcome::NetworkError;
        result.errorCode = static_cast<int>(res.error());
        result.text = transportErrorText(res.error());
    } else if (!writeBody) {
        result.outcome = Outcome::HttpStatus;
        result.status = res->status;
        result.text = res->reason;
    } else {
        result.outcome = closed ? Outcome::Complete : Outcome::WriteFailed;
        result.writeError = closeError;
        result.status = res->status;
    }
    return result;
}

void FileTransfer::abort()
{
    std::lock_guard lock(mutex_);
    aborted_ = true;
    if (client_)
        client_->stop();
}
