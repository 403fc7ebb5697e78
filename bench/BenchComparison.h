// Every benchmark with a reference prints the same counters, so that scripts/bench.sh can put
// them all in one table: ours and the reference in the unit the label names, their ratio
// (ours / reference) and, where one was set, the target the ratio must meet.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace vorn::bench {

enum class TargetKind { None, AtLeast, AtMost };

struct Comparison {
    double ours = 0;
    double reference = 0;
    std::string unit;           // e.g. "MB/s", "us per call"
    std::string referenceName;  // what the reference is
    TargetKind kind = TargetKind::None;
    double target = 0;
};

inline void Report(benchmark::State& state, const Comparison& c) {
    state.counters["ours"] = c.ours;
    state.counters["reference"] = c.reference;
    state.counters["ratio"] = c.reference > 0 ? c.ours / c.reference : 0;
    std::string label = c.unit + "; reference: " + c.referenceName;
    if (c.kind != TargetKind::None) {
        state.counters["target"] = c.target;
        label +=
            c.kind == TargetKind::AtLeast ? "; ratio at least target" : "; ratio at most target";
    }
    state.SetLabel(label);
}

// Megabytes per second and millions of operations per second from a count and seconds.
inline double PerSecondMillions(double count, double seconds) {
    return seconds > 0 ? count / seconds / 1e6 : 0;
}

}  // namespace vorn::bench
