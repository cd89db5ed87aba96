#pragma once

// Helpers of the export benchmark: other programs run as child processes, a process's own peak
// resident size, ImageMagick's convert with its resource limits raised above the system
// policy, and a summary that prints each figure beside its reference from the same run, with the
// ratio and the target.

#include "FloorComparison.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace TessaryBench {

// A finished child process.
struct ChildRun
{
    bool started = false;
    int exitCode = -1; // -1 when it did not exit normally
    double seconds = 0; // wall time from spawn to exit
};

// Runs `program` with `arguments` (argv[1]...), the environment plus `extraEnvironment`
// ("NAME=value"), standard output and error to `outputPath`, and waits for it.
inline ChildRun runChild(const std::string &program, const std::vector<std::string> &arguments,
                         const std::vector<std::string> &extraEnvironment = {},
                         const std::string &outputPath = "/dev/null")
{
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    std::vector<char *> envp;
    for (char **each = environ; *each; ++each) {
        bool replaced = false;
        for (const std::string &extra : extraEnvironment) {
            const size_t nameLength = extra.find('=') + 1;
            replaced = replaced || std::strncmp(*each, extra.c_str(), nameLength) == 0;
        }
        if (!replaced)
            envp.push_back(*each);
    }
    for (const std::string &extra : extraEnvironment)
        envp.push_back(const_cast<char *>(extra.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

    ChildRun result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    result.started = true;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return result;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

// The peak resident size of this process so far (VmHWM), in KiB; 0 when unknown. A spawned
// child's ru_maxrss is no substitute: posix_spawn runs the child in the parent's address space
// until exec, and exec carries that space's high-water mark over into the child's ru_maxrss.
inline long ownPeakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// An uninitialised buffer for the floor's bitmaps. With `hugePages`, mapped on its own at a
// 2 MiB boundary and marked for transparent huge pages, as the product allocates its full-size
// bitmaps; otherwise from operator new[], in 4 KiB pages as they come. Null when out of memory.
class PixelBuffer
{
public:
    PixelBuffer(size_t bytes, bool hugePages)
    {
        if (!hugePages) {
            m_plain.reset(new (std::nothrow) unsigned char[bytes]);
            m_data = m_plain.get();
            return;
        }
        constexpr size_t page = 2 * 1024 * 1024;
        m_length = (bytes + page - 1) / page * page;
        void *mapped = ::mmap(nullptr, m_length + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return;
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + page - 1) & ~std::uintptr_t(page - 1);
        if (aligned > start)
            ::munmap(mapped, aligned - start);
        if (start + m_length + page > aligned + m_length)
            ::munmap(reinterpret_cast<void *>(aligned + m_length), start + m_length + page - (aligned + m_length));
        ::madvise(reinterpret_cast<void *>(aligned), m_length, MADV_HUGEPAGE);
        m_data = reinterpret_cast<unsigned char *>(aligned);
        m_mapped = true;
    }

    ~PixelBuffer()
    {
        if (m_mapped)
            ::munmap(m_data, m_length);
    }

    PixelBuffer(const PixelBuffer &) = delete;
    PixelBuffer &operator=(const PixelBuffer &) = delete;

    unsigned char *data() const { return m_data; }

private:
    std::unique_ptr<unsigned char[]> m_plain;
    unsigned char *m_data = nullptr;
    size_t m_length = 0;
    bool m_mapped = false;
};

// Debian's ImageMagick, not a stand-in that may be earlier on the PATH.
inline const std::string &imageMagickConvert()
{
    static const std::string path = "/usr/bin/convert";
    return path;
}

inline bool imageMagickAvailable()
{
    return ::access(imageMagickConvert().c_str(), X_OK) == 0;
}

// Debian's policy.xml caps memory at 256 MiB, so a 24-megapixel image (8 bytes a pixel at Q16)
// goes to the disk cache, and its limits are ceilings that -limit cannot raise. A policy.xml in
// MAGICK_CONFIGURE_PATH is read first and its values win, so it raises the ceilings; the -limit
// arguments then ask for the same values. Writes that policy into `folder`; returns the
// environment entry that selects it, empty on failure.
inline std::string writeImageMagickPolicy(const std::string &folder)
{
    std::ofstream policy(folder + "/policy.xml");
    policy << "<policymap>\n"
              "  <policy domain=\"resource\" name=\"memory\" value=\"4GiB\"/>\n"
              "  <policy domain=\"resource\" name=\"map\" value=\"8GiB\"/>\n"
              "  <policy domain=\"resource\" name=\"area\" value=\"4GiB\"/>\n"
              "  <policy domain=\"resource\" name=\"disk\" value=\"8GiB\"/>\n"
              "  <policy domain=\"resource\" name=\"width\" value=\"64KP\"/>\n"
              "  <policy domain=\"resource\" name=\"height\" value=\"64KP\"/>\n"
              "</policymap>\n";
    policy.close();
    return policy ? "MAGICK_CONFIGURE_PATH=" + folder : std::string();
}

inline std::vector<std::string> imageMagickLimits()
{
    return {"-limit", "memory", "4GiB", "-limit", "map",   "8GiB", "-limit", "area",   "4GiB",
            "-limit", "disk",   "8GiB", "-limit", "width", "64KP", "-limit", "height", "64KP"};
}

// One line of the summary: a measured figure against a reference figure of the same run. A
// figure is the median real time of a run ("BM_Name" or "BM_Name/arg") or, when `counter` is
// set, the median of that counter. The ratio is measured / reference.
struct Figure
{
    std::string run;
    std::string counter;
};

inline Figure timeOf(std::string run)
{
    return {std::move(run), std::string()};
}

inline Figure counterOf(std::string run, std::string counter)
{
    return {std::move(run), std::move(counter)};
}

struct Comparison
{
    enum class Goal { none, atMost, atLeast };

    std::string label;
    Figure measured;
    Figure reference;
    Goal goal = Goal::none;
    double target = 0;
};

namespace Detail {

struct Value
{
    double number = 0;
    std::string unit;
};

class SummaryCollector : public ForwardingReporter
{
public:
    using ForwardingReporter::ForwardingReporter;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single)
                continue;
            const std::string name
                = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            Entry &entry = m_entries[name];
            entry.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto &[counterName, counter] : run.counters)
                entry.counters[counterName] = counter.value;
        }
        ForwardingReporter::ReportRuns(runs);
    }

    // Seconds for a time, the counter's own unit otherwise; nothing when the run is missing.
    bool find(const Figure &figure, Value &value) const
    {
        const auto entry = m_entries.find(figure.run);
        if (entry == m_entries.end())
            return false;
        if (figure.counter.empty()) {
            value = {entry->second.seconds * 1000, "ms"};
            return true;
        }
        const auto counter = entry->second.counters.find(figure.counter);
        if (counter == entry->second.counters.end())
            return false;
        value = {counter->second, ""};
        return true;
    }

private:
    struct Entry
    {
        double seconds = 0;
        std::map<std::string, double> counters;
    };

    std::map<std::string, Entry> m_entries;
};

inline std::string describe(const Figure &figure)
{
    return figure.counter.empty() ? figure.run : figure.run + " " + figure.counter;
}

} // namespace Detail

// Runs the registered benchmarks, then prints every comparison whose figures were measured (a
// skipped or filtered-out run leaves its lines out). The table goes to standard output after a
// console report and to standard error after a JSON one, which stays parseable. Missed targets
// are reported, not failed: benchmarks inform.
inline void runWithSummary(int argc, char **argv, const std::vector<Comparison> &comparisons)
{
    const std::string format = Detail::formatOption(argc, argv);
    std::unique_ptr<benchmark::BenchmarkReporter> inner = Detail::reporterFor(format);
    if (!inner) {
        benchmark::RunSpecifiedBenchmarks();
        return;
    }
    Detail::SummaryCollector collector(std::move(inner));
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::FILE *out = format == "console" ? stdout : stderr;
    bool header = false;
    for (const Comparison &comparison : comparisons) {
        Detail::Value measured;
        Detail::Value reference;
        if (!collector.find(comparison.measured, measured) || !collector.find(comparison.reference, reference)
            || !(reference.number > 0))
            continue;
        if (!header) {
            std::fprintf(out, "\n%-44s %12s %12s %8s %10s\n", "Comparison (medians)", "Measured", "Reference", "Ratio",
                         "Target");
            header = true;
        }
        const double ratio = measured.number / reference.number;
        std::string target = "-";
        std::string verdict;
        if (comparison.goal != Comparison::Goal::none) {
            char text[32];
            std::snprintf(text, sizeof text, "%s%.2fx",
                          comparison.goal == Comparison::Goal::atMost ? "<=" : ">=", comparison.target);
            target = text;
            const bool met
                = comparison.goal == Comparison::Goal::atMost ? ratio <= comparison.target : ratio >= comparison.target;
            verdict = met ? "met" : "MISSED";
        }
        std::fprintf(out, "%-44s %9.1f %-2s %9.1f %-2s %7.2fx %10s %s\n", comparison.label.c_str(), measured.number,
                     measured.unit.c_str(), reference.number, reference.unit.c_str(), ratio, target.c_str(),
                     verdict.c_str());
        std::fprintf(out, "    %s / %s\n", Detail::describe(comparison.measured).c_str(),
                     Detail::describe(comparison.reference).c_str());
    }
    std::fflush(out);
}

} // namespace TessaryBench
