#include "utils/web/AnswerCache.h"

#include "utils/web/AnswerJson.h"
#include "utils/web/AnswerReading.h"

#include <helmkit/files.h>
#include <helmkit/input_file.h>
#include <helmkit/sha256.h>
#include <helmkit/strings.h>
#include <helmkit/timeutil.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace answercache {

namespace {

// A stamp is one small object.
constexpr std::uint64_t kMaxStampBytes = 4096;

std::filesystem::path entryPath(const std::wstring& dir, const std::string& name)
{
    return std::filesystem::path(helmkit::wideToUtf8(dir)) / name;
}

// A stored file; nothing when it is missing or cannot be read (not a regular file,
// larger than the bound), which the caller takes as no stored answer. Earlier versions
// kept answers of any size: an entry larger than any answer may be is no answer.
std::optional<std::string> readBytes(const std::filesystem::path& path, std::uint64_t maxBytes)
{
    helmkit::FileBytes read = helmkit::readFile(path.string(), maxBytes);
    if (!read)
        return std::nullopt;
    return std::move(read.bytes);
}

// Written beside the entry and put in its place, so that whatever stood there (a
// FIFO an open would wait on, a link) is replaced rather than written through.
void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::path partial = path;
    partial += ".partial-" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    bool written = false;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        written = static_cast<bool>(out);
    }
    std::error_code ec;
    if (written)
        std::filesystem::rename(partial, path, ec);
    if (!written || ec)
        std::filesystem::remove(partial, ec);
}

// The stamp's time, when it holds a usable one.
std::optional<std::int64_t> stampTime(const std::filesystem::path& path)
{
    const auto text = readBytes(path, kMaxStampBytes);
    if (!text)
        return std::nullopt;
    nlohmann::json stamp;
    try {
        // One value is read; whatever follows it is ignored.
        std::istringstream in(*text);
        in >> stamp;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    const auto ct = stamp.is_object() ? stamp.find("ct") : stamp.end();
    if (ct == stamp.end())
        return std::nullopt;
    // An unsigned value beyond the signed range turns negative and is refused.
    if (ct->is_number_integer())
        return ct->get<std::int64_t>();
    if (ct->is_number_float() && ct->get<double>() >= 0 && ct->get<double>() < 9.0e18)
        return static_cast<std::int64_t>(ct->get<double>());
    return std::nullopt;
}

} // namespace

std::string fileName(const std::string& key)
{
    std::string hex;
    helmkit::sha256::hexString(key.data(), key.data() + key.size(), hex);
    return hex;
}

bool read(const std::wstring& dir, const std::string& key, nlohmann::json& out)
{
    if (dir.empty())
        return false;
    const std::string name = fileName(key);
    const auto written = stampTime(entryPath(dir, name + ".json"));
    if (!written || *written < 0)
        return false;
    const std::int64_t now = helmkit::unixTime();
    if (*written > now || now - *written >= kLifetimeSeconds)
        return false;
    const auto body = readBytes(entryPath(dir, name), kMaxAnswerBytes);
    if (!body)
        return false;
    try {
        out = answerjson::parse(*body);
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    return true;
}

void write(const std::wstring& dir, const std::string& key, const std::string& body)
{
    if (dir.empty())
        return;
    const std::string name = fileName(key);
    writeBytes(entryPath(dir, name), body);
    const nlohmann::json stamp{{"ct", helmkit::unixTime()}};
    writeBytes(entryPath(dir, name + ".json"), stamp.dump(4));
}

} // namespace answercache
