#pragma once

// What a benchmark reads of its own process: clocks, resident memory and
// its memory map. Header-only, for the probe programs that link Qt alone.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <time.h>

namespace orbelin::bench {

inline double clockMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// CLOCK_MONOTONIC, which a parent and its children share.
inline double monotonicMs()
{
    return clockMs(CLOCK_MONOTONIC);
}

// The CPU time of the whole process, every thread.
inline double processCpuMs()
{
    return clockMs(CLOCK_PROCESS_CPUTIME_ID);
}

// VmRSS of this process, in KiB; -1 when it cannot be read.
inline long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // Files under /proc tell no size: read them to their end.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).simplified().split(' ').value(0).toLong();
    return -1;
}

// BENCH_SMAPS=<path>: this process's memory map as it stands, into
// <path><suffix>, to see where its resident memory lies.
inline void dumpSmaps(const char *suffix)
{
    if (!qEnvironmentVariableIsSet("BENCH_SMAPS"))
        return;
    QFile in(QStringLiteral("/proc/self/smaps"));
    QFile out(qEnvironmentVariable("BENCH_SMAPS") + QLatin1String(suffix));
    if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
        out.write(in.readAll());
}

} // namespace orbelin::bench
