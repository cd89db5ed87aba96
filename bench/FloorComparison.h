#pragma once

// Runs the registered benchmarks and then prints each measured operation's median beside the
// median of its floor from the same run, with the ratio and the target. The benchmarks report
// through the reporter that --benchmark_format chooses; the table goes to standard output after
// a console report and to standard error after a JSON or CSV one, so that those stay parseable.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TessaryBench {

struct FloorPair
{
    std::string measured; // benchmark function names, as registered
    std::string floor;
    double target = 1.0; // the largest acceptable measured / floor
};

namespace Detail {

class MedianCollector : public benchmark::BenchmarkReporter
{
public:
    explicit MedianCollector(std::unique_ptr<benchmark::BenchmarkReporter> inner)
        : m_inner(std::move(inner))
    { }

    bool ReportContext(const Context &context) override
    {
        m_inner->SetOutputStream(&GetOutputStream());
        m_inner->SetErrorStream(&GetErrorStream());
        return m_inner->ReportContext(context);
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[run.run_name.function_name]
                    = {run.GetAdjustedRealTime(), benchmark::GetTimeUnitString(run.time_unit)};
            else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                m_medians.try_emplace(run.run_name.function_name,
                                      Median{run.GetAdjustedRealTime(), benchmark::GetTimeUnitString(run.time_unit)});
        }
        m_inner->ReportRuns(runs);
    }

    void Finalize() override { m_inner->Finalize(); }

    struct Median
    {
        double time = 0;
        std::string unit;
    };
    const std::map<std::string, Median> &medians() const { return m_medians; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_inner;
    std::map<std::string, Median> m_medians;
};

inline std::string formatOption(int argc, char **argv)
{
    const char prefix[] = "--benchmark_format=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, sizeof prefix - 1) == 0)
            return argv[i] + sizeof prefix - 1;
    }
    return "console";
}

} // namespace Detail

// Call after benchmark::Initialize with the original argc/argv. Returns 0; a missed target is
// reported, not an error (benchmarks inform, they do not gate).
inline int runWithFloors(int argc, char **argv, const std::vector<FloorPair> &pairs)
{
    const std::string format = Detail::formatOption(argc, argv);
    if (format != "console" && format != "json") {
        benchmark::RunSpecifiedBenchmarks(); // a format we do not wrap: no table
        return 0;
    }
    std::unique_ptr<benchmark::BenchmarkReporter> inner;
    if (format == "json")
        inner = std::make_unique<benchmark::JSONReporter>();
    else
        inner = std::make_unique<benchmark::ConsoleReporter>();
    Detail::MedianCollector collector(std::move(inner));
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::FILE *out = format == "console" ? stdout : stderr;
    bool header = false;
    for (const FloorPair &pair : pairs) {
        const auto measured = collector.medians().find(pair.measured);
        const auto floor = collector.medians().find(pair.floor);
        if (measured == collector.medians().end() || floor == collector.medians().end() || floor->second.time <= 0)
            continue;
        if (!header) {
            std::fprintf(out, "\n%-34s %12s %-30s %12s %7s %7s\n", "Measured (median)", "", "Floor (median)", "",
                         "Ratio", "Target");
            header = true;
        }
        const double ratio = measured->second.time / floor->second.time;
        std::fprintf(out, "%-34s %9.1f %-2s %-30s %9.1f %-2s %6.2fx %6.2fx %s\n", pair.measured.c_str(),
                     measured->second.time, measured->second.unit.c_str(), pair.floor.c_str(), floor->second.time,
                     floor->second.unit.c_str(), ratio, pair.target, ratio <= pair.target ? "met" : "MISSED");
    }
    std::fflush(out);
    return 0;
}

} // namespace TessaryBench
