/*
 * Tests the reader of a Wine prefix's registry files and of a running Wine server. Each test
 * writes hive text into the prefix of an isolated home. It then checks how uninstall entries are
 * matched in the 32- and 64-bit views, how single values are decoded to text, and which result
 * codes and stderr lines a failed lookup gives. Further tests cover file shapes that cannot be
 * read, size and entry limits, and a quit that cuts a read short. A fake server, whose regedit
 * export is preferred over the files, has its own tests.
 */
#include "helmkit/machine.h"
#include "helmkit/process.h"
#include "helmkit/registry.h"
#include "helmkit/strings.h"

#include "support/fake_wine_server.h"
#include "support/hostile_files.h"
#include "support/isolated_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

namespace {

using helmkit::RegistryRoot;
using helmkit::RegistryView;

// Builds the display names used to probe the name limit. "奥" repeated 127 times is 254 code page
// bytes, plus the NUL makes 255, so it fits. 128 × "凡" is 256 bytes and does not fit. Likewise 254
// 'A' fits and 255 'B' does not.
std::string repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// A 64-bit prefix: one program in each view, values of every kind the reader knows.
const std::string kSystemHive64 = R"reg(WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win64

[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool64] 1700000000
#time=1da0c1e2f3a4b5c
"DisplayName"="Example Tool 64"

[Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{0D1A2B3C-1111-2222-3333-444455556666}] 1700000000
"DisplayName"="Example Runtime 2015 (x86)"

[Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\LongNames1] 1700000000
"DisplayName"=")reg" + repeat("奥", 127) + R"reg("

[Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\LongNames2] 1700000000
"DisplayName"=")reg" + repeat("凡", 128) + R"reg("

[Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\LongNames3] 1700000000
"DisplayName"=")reg" + std::string(254, 'A') + R"reg("

[Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\LongNames4] 1700000000
"DisplayName"=")reg" + std::string(255, 'B') + R"reg("

[Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NoName] 1700000000
"Publisher"="Nobody"

[Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane] 1700000000
"DisplayName"="Orvane"
"InstallLocation"="C:\\Program Files (x86)\\Orvane"
"Comments"="say \"hi\""
"Expand"=str(2):"%ProgramFiles%\\Orvane"
"Escaped"="\x5965\x51e1 caf\xe9"
"Utf8"="奥凡"
"Size"=dword:00000041
"Blob"=hex:41,00,42,00,\
  43,00,00,00
"Max"=")reg" + std::string(254, 'm') + R"reg("
"Long"=")reg" + std::string(255, 'l') + R"reg("
@="default text"
)reg";

// The current user's hive holds no #arch line and only one key, so a machine key asked under
// CurrentUser is absent.
const std::string kUserHive = R"(WINE REGISTRY Version 2
;; All keys relative to \\User\\S-1-5-21-0-0-0-1000

[Software\\Emu\\Settings] 1700000000
"Language"="en"
)";

// The prefix is ~/.wine under the isolated home, so every hive a test writes is the one the reader
// finds.
class WineRegistry : public testsupport::IsolatedHome {
protected:
    // The prefix folder must exist before writeHive can create files in it; tests that need no
    // prefix remove it themselves.
    void SetUp() override
    {
        IsolatedHome::SetUp();
        std::filesystem::create_directories(prefix());
    }

    std::filesystem::path prefix() const { return home() / ".wine"; }

    void writeHive(const char* file, const std::string& text) const
    {
        // The file is written byte for byte, so the UTF-8 and long lines reach the reader exactly
        // as given.
        std::ofstream(prefix() / file, std::ios::binary) << text;
    }
};

// One lookup: a pattern tried against the display names in one view, and whether a match is
// expected.
struct UninstallCase {
    const char* name;
    std::string pattern;
    RegistryView view;
    bool found;
};

class UninstallLookup : public WineRegistry, public ::testing::WithParamInterface<UninstallCase> {};

// Every case reads the same 64-bit hive, where Tool64 lives in the native Uninstall key and all
// the others live under Wow6432Node.
TEST_P(UninstallLookup, MatchesWholeDisplayNamesInTheView)
{
    writeHive("system.reg", kSystemHive64);
    EXPECT_EQ(helmkit::findUninstallEntry(GetParam().pattern, GetParam().view), GetParam().found);
}

// "Runtime" alone fails while ".*Runtime 2015.*" matches, which shows a pattern must cover the
// whole display name. An empty pattern finds nothing, even though NoName has a Publisher and no
// DisplayName.
INSTANTIATE_TEST_SUITE_P(Cases, UninstallLookup, ::testing::Values(
    UninstallCase{"whole_name", R"(Example Runtime 2015 \(x86\))", RegistryView::Bits32, true},
    UninstallCase{"part_of_a_name_is_no_match", "Runtime", RegistryView::Bits32, false},
    UninstallCase{"pattern_around_the_words", ".*Runtime 2015.*", RegistryView::Bits32, true},
    UninstallCase{"32_bit_entry_not_in_64_bit_view", ".*Runtime 2015.*", RegistryView::Bits64, false},
    UninstallCase{"64_bit_entry", "Example Tool 64", RegistryView::Bits64, true},
    UninstallCase{"64_bit_entry_not_in_32_bit_view", "Example Tool 64", RegistryView::Bits32, false},
    UninstallCase{"invalid_pattern_matches_nothing", "Example (Tool", RegistryView::Bits64, false},
    UninstallCase{"entry_without_display_name_skipped", "", RegistryView::Bits32, false},
    // Display names are read as Chinese Windows reads them, into 255 bytes of its
    // code page with the NUL: two bytes for a Chinese character, one for ASCII.
    UninstallCase{"chinese_name_of_254_code_page_bytes", "奥+", RegistryView::Bits32, true},
    UninstallCase{"chinese_name_of_256_code_page_bytes_skipped", "凡+", RegistryView::Bits32, false},
    UninstallCase{"ascii_name_of_254_bytes", "A+", RegistryView::Bits32, true},
    UninstallCase{"ascii_name_of_255_bytes_skipped", "B+", RegistryView::Bits32, false},
    // Patterns from the service that backtracking engines take minutes or the whole stack for.
    UninstallCase{"nested_repetition_ends_at_once", "(.*)*z", RegistryView::Bits32, false},
    UninstallCase{"doubling_alternation_ends_at_once", "(.|.)*z", RegistryView::Bits32, false},
    UninstallCase{"nested_repetition_still_matches", "(.*)*\\)", RegistryView::Bits32, true},
    UninstallCase{"deeply_nested_groups_match_nothing",
                  std::string(100000, '(') + "Orvane" + std::string(100000, ')'), RegistryView::Bits32, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Both a pattern that does not compile and one of 1025 characters match nothing and leave text on
// stderr. A 17-character pattern with a bounded repetition up to 1000 is still taken.
TEST_F(WineRegistry, PatternsItCannotTakeMatchNothingWithAWarning)
{
    writeHive("system.reg", kSystemHive64);
    for (const std::string& pattern : {std::string("Example (Tool"), std::string(1025, '.')}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(helmkit::findUninstallEntry(pattern, RegistryView::Bits64)) << pattern;
        EXPECT_FALSE(testing::internal::GetCapturedStderr().empty()) << pattern;
    }
    EXPECT_TRUE(helmkit::findUninstallEntry(".{0,1000}Tool 64", RegistryView::Bits64));
}

// The 32-bit entry is found on any machine, while the 64-bit view is searched only where osBits()
// is 64. A prefix of a name is no match.
TEST_F(WineRegistry, SoftwareIsFoundInEitherViewOnA64BitMachine)
{
    writeHive("system.reg", kSystemHive64);
    EXPECT_TRUE(helmkit::isSoftwareInstalled(".*Runtime 2015.*"));
    EXPECT_EQ(helmkit::isSoftwareInstalled("Example Tool 64"), helmkit::osBits() == 64);
    EXPECT_FALSE(helmkit::isSoftwareInstalled("Example"));
}

// Without "#arch=win64" the prefix is 32-bit, so both views read the same Uninstall key with no
// Wow6432Node in it.
TEST_F(WineRegistry, A32BitPrefixHasOneViewForBoth)
{
    writeHive("system.reg", "WINE REGISTRY Version 2\n\n"
                            "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Old] 1\n"
                            "\"DisplayName\"=\"Old Runtime\"\n");
    EXPECT_TRUE(helmkit::findUninstallEntry("Old Runtime", RegistryView::Bits32));
    EXPECT_TRUE(helmkit::findUninstallEntry("Old Runtime", RegistryView::Bits64));
}

// A missing prefix returns kRegistryFileNotFound, leaves out untouched and prints the open-key
// message. isSoftwareInstalled turns the same case into false.
TEST_F(WineRegistry, WithoutAPrefixNothingIsFound)
{
    std::filesystem::remove_all(prefix());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(helmkit::isSoftwareInstalled(".*"));
    std::wstring out = L"unchanged";
    EXPECT_EQ(helmkit::regReadString(RegistryRoot::LocalMachine, L"Software", L"X", out),
              helmkit::kRegistryFileNotFound);
    EXPECT_EQ(out, L"unchanged");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Failed to open registry key.\n"), std::string::npos);
}

// In the file the key lines read "[]" and "[\\]", the escaped form of a single backslash. Values
// under both are read from the root, whether the subkey is given as empty or as one backslash.
TEST_F(WineRegistry, KeyLinesNamingTheRootAreReadAsTheRoot)
{
    writeHive("system.reg", "WINE REGISTRY Version 2\n[]\n\"A\"=\"first\"\n[\\\\]\n\"B\"=\"second\"\n"
                            "[\\\\\\\\]\n");
    std::wstring a;
    std::wstring b;
    EXPECT_EQ(helmkit::regReadString(RegistryRoot::LocalMachine, L"", L"A", a), 0);
    EXPECT_EQ(helmkit::regReadString(RegistryRoot::LocalMachine, L"\\", L"B", b), 0);
    EXPECT_EQ(a + L"," + b, L"first,second");
}

// One regReadString call with its expected return code, the text left in out, and the exact stderr
// output.
struct RegistryReadCase {
    const char* name;
    RegistryRoot root;
    std::wstring subKey;
    std::wstring value;
    long result;
    std::wstring text;        // what `out` holds afterwards
    std::string errorLine;    // on std::cerr
};

// Orvane sits in the 32-bit view of kSystemHive64, where it holds one value of each kind.
const std::wstring kOrvaneKey = L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane";

class RegReadString : public WineRegistry, public ::testing::WithParamInterface<RegistryReadCase> {};

// stderr must equal errorLine exactly, so a successful read prints nothing at all.
TEST_P(RegReadString, ReadsOneValueAsText)
{
    writeHive("system.reg", kSystemHive64);
    writeHive("user.reg", kUserHive);
    std::wstring out = L"unchanged";
    testing::internal::CaptureStderr();
    EXPECT_EQ(helmkit::regReadString(GetParam().root, GetParam().subKey, GetParam().value, out), GetParam().result);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), GetParam().errorLine);
    EXPECT_EQ(out, GetParam().text);
}

// "Blob" holds the UTF-16LE bytes of "ABC" and a NUL, and reads as that text. "Escaped" uses \x
// escapes of UTF-16 units. Max at 254 characters fits; Long at 255 gives kRegistryMoreData.
// Software\Microsoft appears only inside longer key names, so the key opens but its value is
// missing.
INSTANTIATE_TEST_SUITE_P(Cases, RegReadString, ::testing::Values(
    RegistryReadCase{"path_with_backslashes", RegistryRoot::LocalMachine, kOrvaneKey, L"InstallLocation", 0,
             L"C:\\Program Files (x86)\\Orvane", ""},
    RegistryReadCase{"names_ignore_letter_case", RegistryRoot::LocalMachine,
             L"SOFTWARE\\wow6432node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\orvane", L"installlocation", 0,
             L"C:\\Program Files (x86)\\Orvane", ""},
    RegistryReadCase{"escaped_quotes", RegistryRoot::LocalMachine, kOrvaneKey, L"Comments", 0, L"say \"hi\"", ""},
    RegistryReadCase{"expandable_text_unexpanded", RegistryRoot::LocalMachine, kOrvaneKey, L"Expand", 0,
             L"%ProgramFiles%\\Orvane", ""},
    RegistryReadCase{"hex_escapes", RegistryRoot::LocalMachine, kOrvaneKey, L"Escaped", 0, L"\u5965\u51E1 caf\u00E9", ""},
    RegistryReadCase{"utf8_text", RegistryRoot::LocalMachine, kOrvaneKey, L"Utf8", 0, L"\u5965\u51E1", ""},
    RegistryReadCase{"binary_read_as_text", RegistryRoot::LocalMachine, kOrvaneKey, L"Blob", 0, L"ABC", ""},
    RegistryReadCase{"default_value", RegistryRoot::LocalMachine, kOrvaneKey, L"", 0, L"default text", ""},
    RegistryReadCase{"longest_value_that_fits", RegistryRoot::LocalMachine, kOrvaneKey, L"Max", 0, std::wstring(254, L'm'), ""},
    RegistryReadCase{"value_too_long", RegistryRoot::LocalMachine, kOrvaneKey, L"Long", helmkit::kRegistryMoreData,
             L"unchanged", "Failed to RegQueryValueEx.\n"},
    RegistryReadCase{"missing_value", RegistryRoot::LocalMachine, kOrvaneKey, L"Nope", helmkit::kRegistryFileNotFound,
             L"unchanged", "Failed to RegQueryValueEx.\n"},
    RegistryReadCase{"missing_key", RegistryRoot::LocalMachine, kOrvaneKey + L"\\Nope", L"InstallLocation",
             helmkit::kRegistryFileNotFound, L"unchanged", "Failed to open registry key.\n"},
    RegistryReadCase{"key_only_implied_by_subkeys", RegistryRoot::LocalMachine, L"Software\\Microsoft", L"X",
             helmkit::kRegistryFileNotFound, L"unchanged", "Failed to RegQueryValueEx.\n"},
    RegistryReadCase{"current_user_hive", RegistryRoot::CurrentUser, L"Software\\Emu\\Settings", L"Language", 0, L"en", ""},
    RegistryReadCase{"machine_key_not_in_user_hive", RegistryRoot::CurrentUser, kOrvaneKey, L"InstallLocation",
             helmkit::kRegistryFileNotFound, L"unchanged", "Failed to open registry key.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A registry file that cannot be read, whatever stands in its place, reads as a
// registry that cannot be opened: every reader says which file and why, nothing
// waits on it, reads without end or throws. A hive far larger than any real one is
// not read either.
TEST_F(WineRegistry, UnreadableRegistryFilesAreToldAndNeverWaitedOn)
{
    // Pairs of the name of a hostile shape and the readFailure() text seen while that shape
    // replaced system.reg.
    std::vector<std::pair<std::string, std::string>> shapes; // name, why
    for (const testsupport::HostileFile shape : testsupport::hostileFiles()) {
        std::string why;
        ASSERT_TRUE(testsupport::putHostileFile(shape, prefix() / "system.reg", &why)) << why;
        shapes.emplace_back(testsupport::nameOf(shape), "");
        shapes.back().second = helmkit::InstalledSoftware::read().readFailure();
    }
    {
        // Whatever the last hostile shape left behind is removed first, so the stream creates a
        // fresh regular file.
        std::filesystem::remove(prefix() / "system.reg");
        std::ofstream huge(prefix() / "system.reg", std::ios::binary | std::ios::trunc);
        huge << kSystemHive64;
        // The seek runs past 64 << 20 = 67108864, and the newline makes the file 67108866 bytes,
        // just over the limit the reader reports.
        huge.seekp((64 << 20) + 1);
        huge << "\n";
    }
    shapes.emplace_back("Huge", helmkit::InstalledSoftware::read().readFailure());

    const std::string file = (prefix() / "system.reg").string() + ": ";
    // A FIFO and the endless shape both fail as "not a regular file", which is why no read blocks
    // on them or never ends.
    EXPECT_EQ(shapes, (std::vector<std::pair<std::string, std::string>>{
                          {"Folder", file + "Is a directory"},
                          {"Fifo", file + "not a regular file"},
                          {"Unreadable", file + "Permission denied"},
                          {"Endless", file + "not a regular file"},
                          {"Huge", file + "larger than 67108864 bytes"}}));

    // Huge is still in place here, so every reader below meets the size failure.
    testing::internal::CaptureStderr();
    std::wstring out = L"unchanged";
    std::string failure;
    // regQuerySavedString passes the reason back through failure; regReadString gives the same
    // code and prints the reason on stderr.
    EXPECT_EQ(helmkit::regQuerySavedString(RegistryRoot::LocalMachine, kOrvaneKey, L"InstallLocation", out, &failure),
              helmkit::kRegistryReadFailed);
    EXPECT_EQ(helmkit::regReadString(RegistryRoot::LocalMachine, kOrvaneKey, L"InstallLocation", out),
              helmkit::kRegistryReadFailed);
    EXPECT_FALSE(helmkit::isSoftwareInstalled("Orvane"));
    EXPECT_EQ(out, L"unchanged");
    EXPECT_EQ(failure, file + "larger than 67108864 bytes");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Cannot read the registry file " + file + "larger than 67108864 bytes.\n"), std::string::npos)
        << err;
}

// The program's quit cuts a long read of the registry file short: what it read counts
// as nothing.
TEST_F(WineRegistry, QuitCutsALongReadShort)
{
    // 5000 extra entries make the read long enough for the quit to cut it.
    std::string hive = kSystemHive64;
    for (int n = 0; n < 5000; ++n)
        hive += "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Many" + std::to_string(n)
              + "] 1700000000\n\"DisplayName\"=\"Many " + std::to_string(n) + "\"\n";
    writeHive("system.reg", hive);
    // Without a quit the file is read to its last entry.
    ASSERT_TRUE(helmkit::InstalledSoftware::read().contains("Many 4999"));

    // While quit exists the read stops early and keeps nothing, so even "Many 1", near the start
    // of the file, is absent.
    const helmkit::ChildWaitsEnded quit;
    const helmkit::InstalledSoftware cut = helmkit::InstalledSoftware::read();
    EXPECT_FALSE(cut.contains("Many 1"));
    EXPECT_NE(cut.readFailure().find("not read to its end"), std::string::npos) << cut.readFailure();
}

// A value or a key line longer than any the program reads is not decoded, whatever its
// form: the value reads as one too long for a reader, the key as no key, and the lines
// after them are read as ever.
TEST_F(WineRegistry, LinesLongerThanAnyValueAreNotDecoded)
{
    // Opening of each key line under the 32-bit Uninstall key; a test appends the entry name and
    // the closing bracket.
    const std::string entry = "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\";
    const std::string longText(100000, 'x');
    std::string hexLines;
    // 40 continuation lines of 1000 byte values each make the hex(2) value about 40000 bytes, far
    // past any readable value.
    for (int line = 0; line < 40; ++line)
        hexLines += "  " + repeat("41,00,", 500) + "\\\n";
    // Key Long holds an over-long string, an over-long hex value, a normal "After" and an
    // over-long DisplayName. Then comes a key whose name is 100000 characters, and a normal key
    // after it.
    writeHive("system.reg", kSystemHive64 + entry + "Long] 1\n"
                                + "\"InstallLocation\"=\"" + longText + "\"\n"
                                + "\"Hex\"=hex(2):41,00,\\\n" + hexLines + "  00,00\n"
                                + "\"After\"=\"read as ever\"\n"
                                + "\"DisplayName\"=\"" + longText + "\"\n"
                                + entry + longText + "] 1\n\"DisplayName\"=\"Under a long key\"\n"
                                + entry + "Short] 1\n\"DisplayName\"=\"After the long key\"\n");
    const std::wstring key = L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Long";
    const struct {
        const wchar_t* value;
        long result;
        std::wstring text;
    } reads[] = {
        {L"InstallLocation", helmkit::kRegistryMoreData, L"unchanged"},
        {L"Hex", helmkit::kRegistryMoreData, L"unchanged"},
        {L"After", 0, L"read as ever"},
    };
    // Each read starts with "unchanged", so a value too long to read is seen to leave out as it
    // was.
    for (const auto& read : reads) {
        std::wstring out = L"unchanged";
        EXPECT_EQ(helmkit::regQueryString(RegistryRoot::LocalMachine, key, read.value, out), read.result) << read.value;
        EXPECT_EQ(out, read.text);
    }
    // The long display name and the entry under the long key are missing, while the entries before
    // and after them are listed.
    const auto software = helmkit::InstalledSoftware::read();
    EXPECT_FALSE(software.contains("x+"));
    EXPECT_FALSE(software.contains("Under a long key"));
    EXPECT_TRUE(software.contains("After the long key"));
    EXPECT_TRUE(software.contains("Orvane"));
}

// Keys and values past what any registry holds under the keys read are not kept:
// the file reads as one that cannot be read, and says why.
TEST_F(WineRegistry, MoreEntriesThanAnyRegistryHoldsAreToldAndNotKept)
{
    // 20000 display names of 200 bytes each come to 4000000 bytes, nearly twice the 2097152
    // allowed, even though each name alone is short enough.
    std::string hive = kSystemHive64;
    for (int n = 0; n < 20000; ++n)
        hive += "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Entry" + std::to_string(n)
              + "] 1700000000\n\"DisplayName\"=\"" + std::string(200, 'n') + "\"\n";
    writeHive("system.reg", hive);
    EXPECT_EQ(helmkit::InstalledSoftware::read().readFailure(),
              (prefix() / "system.reg").string() + ": more than 2097152 bytes of keys and values");
}

// A running Wine server of the prefix, with Wine a script that answers
// "regedit.exe /e <file> <key>" by copying the file "export.reg" beside it (when
// there is one) to <file> and records the key in "asked"; it fails when the file
// "fail" is there.
class RunningWineServer : public WineRegistry {
protected:
    void SetUp() override
    {
        WineRegistry::SetUp();
        server_ = std::make_unique<testsupport::FakeWineServer>(prefix(), R"(#!/bin/sh
here=$(dirname "$0")
[ -e "$here/fail" ] && exit 1
[ "$1" = regedit.exe ] && [ "$2" = /e ] || exit 1
printf '%s\n' "$4" >> "$here/asked"
file=$(printf '%s' "$3" | sed 's|^Z:||; s|\\|/|g')
[ -e "$here/export.reg" ] && cp "$here/export.reg" "$file"
exit 0
)");
        // The file names a different runtime, so each test can tell whether the server or the file
        // answered.
        writeHive("system.reg", "WINE REGISTRY Version 2\n#arch=win64\n\n"
                                "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Old] 1\n"
                                "\"DisplayName\"=\"Runtime in the file\"\n");
    }

    // The fake server is released before the base class tears down the home that holds its prefix.
    void TearDown() override
    {
        server_.reset();
        WineRegistry::TearDown();
    }

    // Lays out what the server exports: the lines, joined by CR LF, in UTF-16LE
    // after a byte-order mark, as regedit writes them.
    void serverExports(const std::string& lines) const
    {
        // FF FE is the UTF-16LE byte-order mark. Before each '\n' a '\r' unit is added, so lines
        // end in CR LF. Each character is written low byte first: 奥 (U+5965) becomes 65 59.
        std::string bytes = "\xFF\xFE";
        for (const wchar_t c : helmkit::utf8ToWide(lines)) {
            if (c == L'\n')
                bytes += std::string("\r\0", 2);
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>((c >> 8) & 0xFF);
        }
        std::ofstream(server_->folder() / "export.reg", std::ios::binary) << bytes;
    }

    // An empty file named "fail" makes the script exit with 1 before it exports anything.
    void regeditFails() const { std::ofstream(server_->folder() / "fail"); }

    // The keys the script was asked for, one per line, in the order of the calls.
    std::string asked() const { return testsupport::readFile(server_->folder() / "asked"); }

    std::unique_ptr<testsupport::FakeWineServer> server_;
};

// "Expand" is the UTF-16LE bytes of "%ProgramFiles%" and a NUL. The HKEY_CURRENT_USER key has the
// same path as New, so a LocalMachine read must not take its value.
const std::string kServerExport = R"(Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall]

[HKEY_LOCAL_MACHINE\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\New]
"DisplayName"="奥凡 Runtime on the server"
"InstallLocation"="C:\\Program Files (x86)\\Orvane \"A\""
"Expand"=hex(2):25,00,50,00,72,00,6f,00,67,00,72,00,61,00,6d,00,46,00,69,00,6c,00,\
  65,00,73,00,25,00,00,00
"Size"=dword:00000041
@="default text"

[HKEY_CURRENT_USER\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\New]
"Other"="a key of another root"
)";

const std::wstring kNewEntry = L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\New";

TEST_F(RunningWineServer, KeysAreAskedOfTheServerNotReadFromItsFile)
{
    serverExports(kServerExport);

    // Each findUninstallEntry call asks the server again, which is why the key is recorded twice.
    EXPECT_TRUE(helmkit::findUninstallEntry("奥凡 Runtime on the server", RegistryView::Bits32));
    EXPECT_FALSE(helmkit::findUninstallEntry("Runtime in the file", RegistryView::Bits32));
    const std::string key = "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    EXPECT_EQ(asked(), key + "\n" + key + "\n");

    for (const auto& [name, text] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"InstallLocation", L"C:\\Program Files (x86)\\Orvane \"A\""},
             {L"Expand", L"%ProgramFiles%"},
             {L"", L"default text"}}) {
        std::wstring out;
        EXPECT_EQ(helmkit::regReadString(RegistryRoot::LocalMachine, kNewEntry, name, out), 0);
        EXPECT_EQ(out, text);
    }
    std::wstring other = L"unchanged";
    testing::internal::CaptureStderr();
    // "Other" lives only under the current user's key of the same path, so the machine read does
    // not find it.
    EXPECT_EQ(helmkit::regReadString(RegistryRoot::LocalMachine, kNewEntry, L"Other", other),
              helmkit::kRegistryFileNotFound);
    // The captured stderr is dropped; only the result code and the unchanged out are checked.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(other, L"unchanged");
}

// Checks made together ask the server once for each view, side by side, however
// many patterns they try.
TEST_F(RunningWineServer, InstalledSoftwareAsksEachViewOnce)
{
    serverExports(kServerExport);

    // A single read serves all four patterns; "on the server" fails because it does not cover the
    // whole name.
    const auto software = helmkit::InstalledSoftware::read();
    EXPECT_TRUE(software.contains("奥凡 Runtime on the server"));
    EXPECT_TRUE(software.contains(".*on the server"));
    EXPECT_FALSE(software.contains("Runtime in the file"));
    EXPECT_FALSE(software.contains("on the server"));

    std::vector<std::string> keys = helmkit::split(asked(), "\n");
    std::erase(keys, std::string());
    // Sorted because the two views are asked side by side and the order of the recorded keys is
    // not fixed.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                        "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"}));
}

// With no export.reg the script succeeds but writes no file. The reader then takes the key as
// absent and does not fall back to system.reg.
TEST_F(RunningWineServer, KeyTheServerLacksIsNotThere)
{
    testing::internal::CaptureStderr();
    EXPECT_FALSE(helmkit::findUninstallEntry("Runtime in the file", RegistryView::Bits32));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to open registry key.\n");
}

// When regedit exits with an error, the reader falls back to the prefix's own system.reg.
TEST_F(RunningWineServer, FileIsReadWhenRegeditFails)
{
    serverExports(kServerExport);
    regeditFails();
    EXPECT_TRUE(helmkit::findUninstallEntry("Runtime in the file", RegistryView::Bits32));
}

} // namespace
