#pragma once

// The benchmark's own output, apart from the program's: the app prints its
// console lines (each query, each answer) on stdout; they go to /dev/null,
// and the report goes to what stdout was when the program started.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <ostream>
#include <unistd.h>

namespace orbelin::bench {

inline std::FILE *report()
{
    static std::FILE *out = [] {
        std::fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
        return fdopen(saved, "w");
    }();
    return out;
}

// Runs the benchmarks asked for, Google Benchmark's lines on the report.
inline void runBenchmarksOnReport()
{
    std::fflush(report());
    __gnu_cxx::stdio_filebuf<char> buffer(report(), std::ios::out);
    std::ostream out(&buffer);
    benchmark::ConsoleReporter console(benchmark::ConsoleReporter::OO_Tabular);
    console.SetOutputStream(&out);
    console.SetErrorStream(&out);
    benchmark::RunSpecifiedBenchmarks(&console);
    out.flush();
}

} // namespace orbelin::bench
