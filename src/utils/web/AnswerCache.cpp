#include "utils/web/AnswerCache.h"

#include "utils/web/AnswerReading.h"

#include <helmkit/files.h>
#include <helmkit/sha256.h>
#include <helmkit/strings.h>
#include <helmkit/timeutil.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace answercache {

namespace {

std::filesystem::path entryPath(const std::wstring& dir, const std::string& name)
{
    return std::filesystem::path(helmkit::wideToUtf8(dir)) / name;
}

// The body of an entry, when it is no larger than any answer may be: earlier versions
// kept answers of any size.
std::optional<std::string> readBody(const std::filesystem::path& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxAnswerBytes)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The stamp's time, when it holds a usable one.
std::optional<std::int64_t> stampTime(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    nlohmann::json stamp;
    try {
        // One value is read; whatever follows it is ignored.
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
    const auto body = readBody(entryPath(dir, name));
    if (!body)
        return false;
    auto parsed = nlohmann::json::parse(*body, nullptr, false);
    if (parsed.is_discarded())
        return false;
    out = std::move(parsed);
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
