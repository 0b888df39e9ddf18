// Reading and writing single keys of a settings-sized INI file of 200 keys in
// four sections; every write rewrites the whole file.
#include <helmkit/ini.h>
#include <helmkit/strings.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kSections = 4;
constexpr int kKeysPerSection = 50;

// A fresh folder holding the 200-key file, removed when the benchmark ends.
class IniFixture {
public:
    // Writes four sections of 50 keys each, numbered across sections, so Key0 of Section1 holds
    // value number 50.
    IniFixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "helmkit-ini-bench-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern then holds the name of the created
        // folder.
        m_dir = ::mkdtemp(pattern.data()) ? pattern : std::string();
        std::ofstream out(m_dir / "bench.ini");
        for (int s = 0; s < kSections; ++s) {
            out << "[Section" << s << "]\n";
            for (int k = 0; k < kKeysPerSection; ++k)
                out << "Key" << k << "=value number " << s * kKeysPerSection + k << "\n";
            out << "\n";
        }
    }
    ~IniFixture()
    {
        // Errors are ignored so the destructor cannot throw.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::wstring file() const { return helmkit::utf8ToWide((m_dir / "bench.ini").string()); }

private:
    std::filesystem::path m_dir;
};

std::wstring sectionOf(int i)
{
    return L"section" + std::to_wstring(i % kSections);
}

// Together with sectionOf, it walks through every section before moving to the next key. i = 4
// gives section0 and KEY1, i = 5 gives section1 and KEY1, and after 200 steps the pairs repeat.
std::wstring keyOf(int i)
{
    return L"KEY" + std::to_wstring(i / kSections % kKeysPerSection);
}

void iniRead(benchmark::State& state)
{
    const IniFixture fixture;
    const std::wstring file = fixture.file();
    int i = 0;
    for (auto _ : state) {
        // An empty default is passed, and the result is kept alive so the lookup cannot be
        // optimised away.
        benchmark::DoNotOptimize(helmkit::iniReadString(sectionOf(i), keyOf(i), L"", file));
        ++i;
    }
}

void iniWrite(benchmark::State& state)
{
    const IniFixture fixture;
    const std::wstring file = fixture.file();
    int i = 0;
    for (auto _ : state) {
        // Each write rewrites the whole file; a failed write reports an error through the
        // benchmark state.
        if (!helmkit::iniWriteString(sectionOf(i), keyOf(i), std::to_wstring(i), file))
            state.SkipWithError("write failed");
        ++i;
    }
}

BENCHMARK(iniRead)->Name("ini/read-200-keys");
BENCHMARK(iniWrite)->Name("ini/write-200-keys");

} // namespace
