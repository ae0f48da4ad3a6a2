#pragma once

// Figures measured beside their baselines. The machines these run on are
// shared, so a figure and its baseline are taken in turn, round after round,
// and what counts is the ratio of each round's pair: its minimum, median and
// maximum over the rounds. Every benchmark adds its rows to one table, which
// the program prints at its end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace orbelin::bench {

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double at = p * double(values.size() - 1);
    const auto lo = std::size_t(at);
    const std::size_t hi = std::min(lo + 1, values.size() - 1);
    return values[lo] + (values[hi] - values[lo]) * (at - double(lo));
}

inline Spread spreadOf(const std::vector<double> &values)
{
    if (values.empty())
        return {};
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return {*lo, percentile(values, 0.5), *hi};
}

struct TableRow {
    std::string measure;
    std::string unit;
    Spread figure;
    Spread baseline;
    bool hasRatio = true;
    Spread ratio;
    std::string note;
};

inline std::vector<TableRow> &table()
{
    static std::vector<TableRow> rows;
    return rows;
}

// One row: the figure and the baseline of each round, in pairs. The
// benchmark's counter shows the median ratio of its last row.
inline void addPairs(benchmark::State &state, const std::string &measure, const std::string &unit,
                     const std::vector<double> &figure, const std::vector<double> &baseline,
                     const std::string &note = {})
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < figure.size() && i < baseline.size(); ++i)
        if (baseline[i] > 0)
            ratios.push_back(figure[i] / baseline[i]);
    TableRow row{measure, unit, spreadOf(figure), spreadOf(baseline), true, spreadOf(ratios), note};
    state.counters["ratio_median"] = row.ratio.median;
    table().push_back(row);
}

// One row whose baseline is a fixed value (zero), so it has no ratio.
inline void addAgainstZero(const std::string &measure, const std::string &unit, const std::vector<double> &figure,
                           const std::string &note = {})
{
    table().push_back(TableRow{measure, unit, spreadOf(figure), {}, false, {}, note});
}

inline void printTable(std::FILE *out)
{
    if (table().empty())
        return;
    std::fprintf(out, "\n%-58s %-7s %26s %26s %24s\n", "measure", "unit", "figure min/median/max",
                 "baseline min/median/max", "ratio min/median/max");
    for (const TableRow &r : table()) {
        char figure[64];
        char baseline[64];
        char ratio[64];
        std::snprintf(figure, sizeof figure, "%.1f / %.1f / %.1f", r.figure.min, r.figure.median, r.figure.max);
        if (r.hasRatio) {
            std::snprintf(baseline, sizeof baseline, "%.1f / %.1f / %.1f", r.baseline.min, r.baseline.median,
                          r.baseline.max);
            std::snprintf(ratio, sizeof ratio, "%.2f / %.2f / %.2f", r.ratio.min, r.ratio.median, r.ratio.max);
        } else {
            std::snprintf(baseline, sizeof baseline, "0");
            std::snprintf(ratio, sizeof ratio, "-");
        }
        std::fprintf(out, "%-58s %-7s %26s %26s %24s\n", r.measure.c_str(), r.unit.c_str(), figure, baseline,
                     ratio);
        if (!r.note.empty())
            std::fprintf(out, "    %s\n", r.note.c_str());
    }
    std::fflush(out);
}

} // namespace orbelin::bench
