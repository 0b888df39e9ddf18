#include "file_store.h"

#include <openssl/evp.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace demo {

namespace fs = std::filesystem;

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
    std::ifstream in(*path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return md5Hex(bytes.str());
}

std::string md5Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

} // namespace demo
