/*
 * Reads a .reg file and checks that each bracketed key line, deletions included, names a key below
 * the current user's Software branch.
 */
#include "RegFileKeys.h"

#include <helmkit/input_file.h>
#include <helmkit/strings.h>

#include <spdlog/spdlog.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace {

// An emulator's exported settings are a few KiB.
constexpr std::uint64_t kMaxRegFileBytes = 4u << 20;

QString decode(const QByteArray& bytes)
{
    // With the FF FE byte-order mark, the two mark bytes are skipped and the rest is read as
    // 16-bit units, an odd last byte dropped; any other file is read as UTF-8.
    if (bytes.startsWith("\xFF\xFE"))
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    return QString::fromUtf8(bytes);
}

bool isUserSoftwareKey(QString key)
{
    if (key.startsWith(QLatin1Char('-')))
        key.remove(0, 1);
    static const QString kRoots[] = {QStringLiteral("HKEY_CURRENT_USER\\Software\\"), QStringLiteral("HKCU\\Software\\")};
    for (const QString& root : kRoots) {
        if (key.startsWith(root, Qt::CaseInsensitive) && key.size() > root.size() && !key.contains(QLatin1String("\\..")))
            return true;
    }
    return false;
}

} // namespace

bool regKeysLieUnderUserSoftware(const std::wstring& regFile)
{
    const helmkit::FileBytes read = helmkit::readFile(regFile, kMaxRegFileBytes);
    if (!read) {
        SPDLOG_WARN("cannot read the registry file {}: {}", helmkit::wideToUtf8(regFile), read.failureText);
        return false;
    }
    int keys = 0;
    const QStringList lines = decode(QByteArray::fromStdString(read.bytes)).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (!line.startsWith(QLatin1Char('[')))
            continue;
        // Trimming removes the \r of CRLF lines; a single key line that is unclosed or outside the
        // branch rejects the whole file.
        if (!line.endsWith(QLatin1Char(']')) || !isUserSoftwareKey(line.mid(1, line.size() - 2)))
            return false;
        ++keys;
    }
    return keys > 0;
}
