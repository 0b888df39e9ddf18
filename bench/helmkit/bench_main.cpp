// Runs every benchmark linked into orvane-bench-helmkit. For each pair named
// "<area>/helmkit" and "<area>/openssl" it also prints how fast our code is
// next to OpenSSL: the best throughput of each, over all repetitions.
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kOurs = "/helmkit";
constexpr std::string_view kReference = "/openssl";

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto rate = run.counters.find("bytes_per_second");
            if (run.run_type != Run::RT_Iteration || rate == run.counters.end())
                continue;
            double& best = m_bestRate[run.run_name.function_name];
            best = std::max(best, rate->second.value);
        }
    }

    // How many it printed.
    int printRatios() const
    {
        int printed = 0;
        for (const auto& [name, ours] : m_bestRate) {
            if (!name.ends_with(kOurs))
                continue;
            const std::string area = name.substr(0, name.size() - kOurs.size());
            const auto reference = m_bestRate.find(area + std::string(kReference));
            if (reference == m_bestRate.end() || reference->second <= 0)
                continue;
            std::printf("%s: helmkit %.0f MiB/s, openssl %.0f MiB/s, ratio %.2f\n", area.c_str(),
                        ours / (1 << 20), reference->second / (1 << 20), ours / reference->second);
            ++printed;
        }
        return printed;
    }

private:
    std::map<std::string, double> m_bestRate;
};

} // namespace

int main(int argc, char** argv)
{
    // A short run gives each benchmark the least time; arguments given still count.
    std::vector<char*> args(argv, argv + argc);
    std::string briefly = "--benchmark_min_time=0.001";
    if (benchsupport::shortRun())
        args.insert(args.begin() + 1, briefly.data());
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.printRatios() == 0) {
        std::fprintf(stderr, "no pair of benchmarks gave a ratio\n");
        return 1;
    }
    return 0;
}
