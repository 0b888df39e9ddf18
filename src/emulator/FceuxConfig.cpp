/*
 * Reads and writes FCEUX's text configuration against a table of options whose values live in
 * process-wide storage. load() splits the file into key/value entries and parses every entry that
 * names an option into that storage. save() formats the current option values back into the
 * entries and writes all entries through a temporary file. setPadGuid() patches a device GUID into
 * the shared gamepad bindings, normally between a load and a save. Every step locks the same
 * recursive mutex, because the storage is shared by all instances.
 */
#include "FceuxConfig.h"

#include <helmkit/input_file.h>
#include <helmkit/regular_file.h>
#include <helmkit/strings.h>
#include <spdlog/spdlog.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// The GUID's byte offset inside each binding record.
constexpr int kGuidOffset = 20;
// FCEUX writes a few dozen KiB of settings; a file far larger is not read.
constexpr std::uint64_t kMaxConfigBytes = 4u << 20;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Calls visit for every option of the table, nested tables walked in place.
template <typename Visit>
void forEachOption(const FceuxOption* table, const Visit& visit)
{
    // A table ends at the entry whose key and value are both null. An entry with a null key and a
    // non-null value is a nested table, and its value points at that table's first option.
    for (const FceuxOption* option = table; option->key || option->value; ++option) {
        if (option->key)
            visit(*option);
        else
            forEachOption(static_cast<const FceuxOption*>(option->value), visit);
    }
}

// The GUID's 16 bytes in memory order.
std::array<std::uint8_t, 16> guidBytes(const GUID& guid)
{
    std::array<std::uint8_t, 16> bytes{};
    // Data1 to Data3 are written least-significant byte first, whatever the host order. For
    // example, Data1 0x11223344 gives the bytes 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(guid.Data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) {
        bytes[4 + i] = static_cast<std::uint8_t>(guid.Data2 >> (8 * i));
        bytes[6 + i] = static_cast<std::uint8_t>(guid.Data3 >> (8 * i));
    }
    std::memcpy(bytes.data() + 8, guid.Data4, sizeof guid.Data4);
    return bytes;
}

void setText(void* value, const std::string& text)
{
    // value points at a char* slot in the option storage. The old array is freed, and an empty
    // text leaves the slot null instead of allocating an empty string.
    char*& current = *static_cast<char**>(value);
    delete[] current;
    current = nullptr;
    if (text.empty())
        return;
    current = new char[text.size() + 1];
    std::memcpy(current, text.c_str(), text.size() + 1);
}

// Writes the whole text and forces it to the disk; false on any failure.
bool writeFile(std::FILE* file, const std::string& text)
{
    // fsync follows fflush so the bytes are on disk before save() renames the temporary file over
    // the real one.
    return std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0
        && ::fsync(::fileno(file)) == 0;
}

} // namespace

std::recursive_mutex& FceuxConfig::optionMutex()
{
    // A function-local static, so every caller shares one mutex.
    static std::recursive_mutex mutex;
    return mutex;
}

void FceuxConfig::load(const std::wstring& path, const FceuxOption* table)
{
    std::scoped_lock lock(optionMutex());
    const std::string name = helmkit::wideToUtf8(path);
    // The read is capped at kMaxConfigBytes, which is 4 << 20 = 4 MiB.
    const helmkit::FileBytes read = helmkit::readFile(name, kMaxConfigBytes);
    // Entries from an earlier load are dropped before the result is checked, so a failed read
    // leaves only the version entry and keeps every option value as it was.
    entries_.clear();
    entries_["!version"] = "1";
    if (!read) {
        SPDLOG_WARN("cannot read the FCEUX configuration {}: {}", name, read.failureText);
        return;
    }
    readLines(read.bytes);
    applyTable(table);
}

void FceuxConfig::save(const std::wstring& path, const FceuxOption* table)
{
    std::scoped_lock lock(optionMutex());
    const std::string name = helmkit::wideToUtf8(path);
    // All writing goes to name.tmp. The real file is replaced only after a full write, fsync,
    // close and rename.
    const std::string temporary = name + ".tmp";
    // Opened as a regular file only: a FIFO in its place would hold the thread.
    const helmkit::OpenedFile opened = helmkit::openRegularFile(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (!opened.isOpen()) {
        SPDLOG_WARN("cannot write the FCEUX configuration {}: {}", temporary,
                    opened.notAFile() ? "not a regular file" : std::strerror(opened.error));
        return;
    }
    std::FILE* file = ::fdopen(opened.fd, "wb");
    if (!file) {
        SPDLOG_WARN("cannot write the FCEUX configuration {}: {}", temporary, std::strerror(errno));
        ::close(opened.fd);
        return;
    }
    collectTable(table);
    bool saved = writeFile(file, formatLines());
    // fclose always runs, and it also closes opened.fd. Its own failure fails the save as well.
    saved = std::fclose(file) == 0 && saved;
    saved = saved && std::rename(temporary.c_str(), name.c_str()) == 0;
    if (!saved) {
        SPDLOG_WARN("cannot write the FCEUX configuration {}: {}", name, std::strerror(errno));
        // The partial temporary file is removed, and the original file stays untouched.
        std::remove(temporary.c_str());
    }
}

void FceuxConfig::setPadGuid(const GUID& guid, int pad)
{
    // Pads outside 0 to kFceuxPadCount-1 are ignored without a log.
    if (pad < 0 || pad >= kFceuxPadCount)
        return;
    const std::array<std::uint8_t, 16> bytes = guidBytes(guid);
    std::scoped_lock lock(optionMutex());
    for (int record = 0; record < kFceuxRecordsPerPad; ++record) {
        // For example, pad 1 and record 2 write at kFceuxPadSize + 2 * kFceuxBindingRecordSize +
        // 20.
        const int offset = pad * kFceuxPadSize + record * kFceuxBindingRecordSize + kGuidOffset;
        std::memcpy(fceuxGamePadConfig.data() + offset, bytes.data(), bytes.size());
    }
}

void FceuxConfig::readLines(std::string_view view)
{
    // CR and LF each end a line; the empty line between CR and LF is skipped
    // like any other empty line.
    for (std::size_t start = 0; start < view.size();) {
        std::size_t end = view.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = view.size();
        readLine(view.substr(start, end - start));
        start = end + 1;
    }
}

void FceuxConfig::readLine(std::string_view line)
{
    // The key is the first run of non-blanks. The value is everything after the blanks that follow
    // it, with trailing blanks kept. For example, "  soundrate  44100" gives soundrate → 44100. A
    // repeated key keeps its last value.
    std::size_t keyStart = 0;
    while (keyStart < line.size() && isBlank(line[keyStart]))
        ++keyStart;
    // Blank lines and lines whose first non-blank is # produce no entry.
    if (keyStart == line.size() || line[keyStart] == '#')
        return;
    std::size_t keyEnd = keyStart;
    while (keyEnd < line.size() && !isBlank(line[keyEnd]))
        ++keyEnd;
    std::size_t valueStart = keyEnd;
    while (valueStart < line.size() && isBlank(line[valueStart]))
        ++valueStart;
    entries_[std::string(line.substr(keyStart, keyEnd - keyStart))] = std::string(line.substr(valueStart));
}

void FceuxConfig::applyTable(const FceuxOption* table)
{
    // Only options whose key appears in the file are touched. Width 0 marks a text option, and any
    // other width is parsed into that many bytes.
    forEachOption(table, [this](const FceuxOption& option) {
        const auto entry = entries_.find(option.key);
        if (entry == entries_.end())
            return;
        if (option.width == 0)
            setText(option.value, entry->second);
        else if (!parseValue(entry->second, option.value, option.width))
            SPDLOG_WARN("Config error: error parsing parameter {}", option.key);
    });
}

void FceuxConfig::collectTable(const FceuxOption* table)
{
    // Each option overwrites its own entry with its current value, so file entries that name no
    // option survive unchanged. A null text option is saved as an empty value.
    forEachOption(table, [this](const FceuxOption& option) {
        if (option.width > 0) {
            entries_[option.key] = formatValue(option.value, option.width);
        } else {
            const char* text = *static_cast<char* const*>(option.value);
            entries_[option.key] = text ? text : "";
        }
    });
}

std::string FceuxConfig::formatLines() const
{
    // The map yields keys in byte order. Each line is the key, one space and the value, so an
    // empty value gives "key " followed by a newline.
    std::string text;
    for (const auto& [key, value] : entries_) {
        text += key;
        text += ' ';
        text += value;
        text += '\n';
    }
    return text;
}
