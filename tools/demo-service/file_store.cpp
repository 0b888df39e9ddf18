#include "file_store.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace demo {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kReadBlock = 1 << 20;

std::string hexOf(const unsigned char* digest, unsigned int length)
{
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

// The MD5 of the file read in blocks; empty when it cannot be read whole.
std::string fileMd5Hex(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
        return {};
    std::vector<char> block(kReadBlock);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        EVP_DigestUpdate(context.get(), block.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad())
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return hexOf(digest, length);
}

// The record beside a file: "<size> <time> <hex digest>"; an empty digest when there is
// none or it does not read.
FileDigest readDigestRecord(const fs::path& record)
{
    FileDigest digest;
    std::ifstream in(record);
    if (!(in >> digest.size >> digest.time >> digest.hex) || digest.hex.size() != 32)
        digest.hex.clear();
    return digest;
}

// Written through a temporary file, so that a record never reads half-written; a record
// that cannot be written is left out (the file is then read again in the next run).
void writeDigestRecord(const fs::path& record, const FileDigest& digest)
{
    const fs::path temp = record.string() + ".part";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << digest.size << ' ' << digest.time << ' ' << digest.hex << '\n';
        if (!out)
            return;
    }
    std::error_code ec;
    fs::rename(temp, record, ec);
}

} // namespace

FileStore::FileStore(fs::path root) : root_(std::move(root))
{
    fs::create_directories(root_);
}

void FileStore::add(const std::string& name, Builder build)
{
    builders_[name] = std::move(build);
}

bool FileStore::knows(const std::string& name) const
{
    return builders_.count(name) != 0;
}

std::optional<fs::path> FileStore::ensure(const std::string& name)
{
    auto it = builders_.find(name);
    if (it == builders_.end())
        return std::nullopt;
    const fs::path path = root_ / name;
    // A made file appears whole (renamed into place), so one that is there is served
    // without waiting for another file being made.
    if (fs::exists(path))
        return path;
    std::lock_guard lock(mutex_);
    if (fs::exists(path))
        return path;
    const std::string bytes = it->second();
    fs::create_directories(path.parent_path());
    const fs::path temp = path.string() + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + temp.string());
    }
    fs::rename(temp, path);
    return path;
}

std::string FileStore::md5(const std::string& name)
{
    const auto path = ensure(name);
    if (!path)
        return {};
    std::error_code ec;
    FileDigest now;
    now.size = fs::file_size(*path, ec);
    if (!ec)
        now.time = fs::last_write_time(*path, ec).time_since_epoch().count();
    if (ec)
        return {};
    const auto same = [&now](const FileDigest& d) { return d.size == now.size && d.time == now.time && !d.hex.empty(); };

    std::lock_guard lock(digestMutex_);
    if (const auto kept = digests_.find(name); kept != digests_.end() && same(kept->second))
        return kept->second.hex;
    const fs::path record = path->string() + ".md5";
    FileDigest stored = readDigestRecord(record);
    if (!same(stored)) {
        now.hex = fileMd5Hex(*path);
        if (now.hex.empty())
            return {};
        writeDigestRecord(record, now);
        stored = now;
    }
    digests_[name] = stored;
    return stored.hex;
}

} // namespace demo
