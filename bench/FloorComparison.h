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
    double target = 1.0; // the largest acceptable measured / floor; 0: none, the ratio only
};

namespace Detail {

// Hands every report on to the reporter that --benchmark_format chose; a collector derives from
// it and looks at the runs on their way through.
class ForwardingReporter : public benchmark::BenchmarkReporter
{
public:
    explicit ForwardingReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner)
        : m_inner(std::move(inner))
    { }

    bool ReportContext(const Context &context) override
    {
        m_inner->SetOutputStream(&GetOutputStream());
        m_inner->SetErrorStream(&GetErrorStream());
        return m_inner->ReportContext(context);
    }

    void ReportRuns(const std::vector<Run> &runs) override { m_inner->ReportRuns(runs); }

    void Finalize() override { m_inner->Finalize(); }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_inner;
};

class MedianCollector : public ForwardingReporter
{
public:
    using ForwardingReporter::ForwardingReporter;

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
        ForwardingReporter::ReportRuns(runs);
    }

    struct Median
    {
        double time = 0;
        std::string unit;
    };
    const std::map<std::string, Median> &medians() const { return m_medians; }

private:
    std::map<std::string, Median> m_medians;
};

// The value of --benchmark_format in the arguments as given (benchmark::Initialize removes it).
inline std::string formatOption(int argc, char **argv)
{
    const char prefix[] = "--benchmark_format=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, sizeof prefix - 1) == 0)
            return argv[i] + sizeof prefix - 1;
    }
    return "console";
}

// The reporter for "console" or "json"; null for a format that is not wrapped.
inline std::unique_ptr<benchmark::BenchmarkReporter> reporterFor(const std::string &format)
{
    if (format == "json")
        return std::make_unique<benchmark::JSONReporter>();
    if (format == "console")
        return std::make_unique<benchmark::ConsoleReporter>();
    return nullptr;
}

} // namespace Detail

// Call after benchmark::Initialize with the original argc/argv. Returns 0; a missed target is
// reported, not an error (benchmarks inform, they do not gate).
inline int runWithFloors(int argc, char **argv, const std::vector<FloorPair> &pairs)
{
    const std::string format = Detail::formatOption(argc, argv);
    std::unique_ptr<benchmark::BenchmarkReporter> inner = Detail::reporterFor(format);
    if (!inner) {
        benchmark::RunSpecifiedBenchmarks(); // a format we do not wrap: no table
        return 0;
    }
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
        char target[32] = "-";
        if (pair.target > 0)
            std::snprintf(target, sizeof target, "%.2fx", pair.target);
        std::fprintf(out, "%-34s %9.1f %-2s %-30s %9.1f %-2s %6.2fx %7s %s\n", pair.measured.c_str(),
                     measured->second.time, measured->second.unit.c_str(), pair.floor.c_str(), floor->second.time,
                     floor->second.unit.c_str(), ratio, target,
                     pair.target > 0 ? (ratio <= pair.target ? "met" : "MISSED") : "");
    }
    std::fflush(out);
    return 0;
}

} // namespace TessaryBench
