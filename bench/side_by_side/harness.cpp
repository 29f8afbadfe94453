// Registration, the cross-check of the two sides, the table and main().
#include "side_by_side/harness.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace qvbench {

namespace {

// Holds the benchmark rows, checks that the sides of each agree, times them and prints a
// comparison table. add_row fills one shared list, which must be complete before main() calls
// register_all. That runs each side once, compares the outputs and registers a benchmark for each
// side present. run_side then does the timing, and TableReporter finds the row again by benchmark
// name and keeps its best rates for the table. A row's index in the list ties these steps
// together, so rows must not be removed or reordered after registration.
struct Row {
    RowSpec spec;
    Side sides[3];  // ours, OpenSSL, libgcrypt (may be empty)
    std::string problem;  // set by the cross-check; the row is not timed then
    double best[3] = {0, 0, 0};  // the highest rate seen per side (work units per second)
};

// The side number indexes these arrays as well as Row::sides and Row::best, so all must keep the
// same order; 0 is ours, the side the others are measured against.
constexpr int kSides = 3;
const char* const kSideName[kSides] = {"ours", "openssl", "libgcrypt"};
const char* const kPeerName[kSides] = {"", "OpenSSL", "libgcrypt"};

// Built on first use, so rows can be added from static initialisers in other source files whatever
// order those run in.
std::vector<Row>& rows() {
    static std::vector<Row> r;
    return r;
}

void run_side(benchmark::State& state, std::size_t row_index, int side) {
    Row& row = rows()[row_index];
    if (!row.problem.empty()) {
        state.SkipWithError(row.problem.c_str());
        return;
    }
    // Each thread sets up its own side: handles and generators are per thread.
    const Prepared p = row.sides[side]();
    for (auto _ : state) p.op();
    // This is one thread's share; Google Benchmark adds up the threads. With 16384 bytes per
    // operation, 1000 iterations count as 16384000 bytes.
    const auto work = static_cast<double>(state.iterations()) * row.spec.work_per_op;
    if (row.spec.unit == Unit::bytes)
        state.SetBytesProcessed(static_cast<std::int64_t>(work));
    else
        state.SetItemsProcessed(static_cast<std::int64_t>(work));
}

// Every side once, outputs compared with ours. Returns what is wrong, or "".
std::string cross_check(const Row& row) {
    // sides[0] must be set, since each peer is compared with it. Absent peers are passed over in
    // both loops, so their entries are never read.
    Bytes out[kSides];
    bool has_output[kSides];
    for (int side = 0; side < kSides; ++side) {
        if (!row.sides[side]) continue;
        const Prepared p = row.sides[side]();
        p.op();
        has_output[side] = static_cast<bool>(p.output);
        if (has_output[side]) out[side] = p.output();
    }
    for (int side = 1; side < kSides; ++side) {
        if (!row.sides[side]) continue;
        if (has_output[0] != has_output[side]) return "only one side reports its output";
        // When neither side offers an output there is nothing to compare, and having run each once
        // is the whole check.
        if (!has_output[0]) continue;
        // An empty output is how a side reports that its operation failed, so a row whose correct
        // result is empty cannot be checked this way.
        if (out[0].empty()) return "our export failed";
        if (out[side].empty()) return std::string(kPeerName[side]) + " failed";
        if (out[0] != out[side]) return std::string("our output and ") + kPeerName[side] + "'s differ";
    }
    return "";
}

// Bytes are shown in decimal megabytes: 1234567890 per second gives "1234.6". A side without a
// measurement gives "-".
std::string format_rate(double per_second, Unit unit) {
    char buf[32];
    if (per_second <= 0) return "-";
    if (unit == Unit::bytes)
        std::snprintf(buf, sizeof buf, "%.1f", per_second / 1e6);
    else
        std::snprintf(buf, sizeof buf, "%.1f", per_second);
    return buf;
}

// Shows Google Benchmark's usual lines while it runs and keeps the best rate of
// every row and side; Finalize prints the table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            // With repetitions the library also reports aggregates such as mean and median; only
            // real runs may count towards the best rate.
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            // function_name is the name as registered, without the thread and real-time suffixes
            // the library keeps apart, so it matches the key stored by map_name.
            const auto it = index_.find(run.run_name.function_name);
            if (it == index_.end()) continue;
            Row& row = rows()[it->second.first];
            const char* counter = row.spec.unit == Unit::bytes ? "bytes_per_second" : "items_per_second";
            const auto c = run.counters.find(counter);
            if (c == run.counters.end()) continue;
            double& best = row.best[it->second.second];
            best = std::max(best, static_cast<double>(c->second));
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %-16s %10s %10s %10s %-8s %6s %6s %9s %6s\n", "algorithm", "size", "ours", "OpenSSL",
                    "libgcrypt", "unit", "ratio", "target", "/gcrypt", "target");
        for (const Row& row : rows()) {
            // Rows left out by the filter have no rates and are not printed, unless the
            // cross-check found a problem in them.
            if (!seen(row)) continue;
            const char* unit = row.spec.unit == Unit::bytes ? "MB/s" : "calls/s";
            std::string mark;
            // Both calls may write to mark, OpenSSL's first; a cross-check problem then replaces
            // whatever they wrote.
            const std::string ratio = ratio_text(row, 1, row.spec.target, mark);
            const std::string vs_gcrypt = ratio_text(row, 2, row.spec.gcrypt_target, mark);
            if (!row.problem.empty()) mark = "  (" + row.problem + ")";
            const std::string size =
                row.spec.threads > 1 ? row.spec.size + ", " + std::to_string(row.spec.threads) + " thr" : row.spec.size;
            std::printf("%-28s %-16s %10s %10s %10s %-8s %6s %6s %9s %6s%s\n", row.spec.algorithm.c_str(),
                        size.c_str(), format_rate(row.best[0], row.spec.unit).c_str(),
                        format_rate(row.best[1], row.spec.unit).c_str(), format_rate(row.best[2], row.spec.unit).c_str(),
                        unit, ratio.c_str(), target_text(row.spec.target).c_str(), vs_gcrypt.c_str(),
                        target_text(row.spec.gcrypt_target).c_str(), mark.c_str());
        }
        print_scaling();
        std::fflush(stdout);
    }

    void map_name(const std::string& name, std::size_t row, int side) { index_[name] = {row, side}; }

private:
    // Rows run on several threads at once, against our own one-thread rate.
    void print_scaling() const {
        for (const Row& row : rows()) {
            if (row.spec.threads <= 1 || row.spec.scaling_target <= 0 || row.best[0] <= 0) continue;
            // The base is the row with the same algorithm and size on one thread. If it was
            // filtered out or not timed, no line is printed. With 4000 on eight threads and 1000
            // on one, r is 4.00, below a target of 6.
            for (const Row& base : rows()) {
                if (base.spec.threads != 1 || base.spec.algorithm != row.spec.algorithm ||
                    base.spec.size != row.spec.size || base.best[0] <= 0)
                    continue;
                const double r = row.best[0] / base.best[0];
                std::printf("%s %s: ours on %d threads / ours on 1 thread = %.2f (target %.1f)%s\n",
                            row.spec.algorithm.c_str(), row.spec.size.c_str(), row.spec.threads, r,
                            row.spec.scaling_target, r < row.spec.scaling_target ? "  below target" : "");
            }
        }
    }

    bool seen(const Row& row) const {
        return !row.problem.empty() || row.best[0] > 0 || row.best[1] > 0 || row.best[2] > 0;
    }

    // Our rate over a peer's, "below target" added to mark when it misses.
    static std::string ratio_text(const Row& row, int peer, double target, std::string& mark) {
        if (!row.problem.empty()) return "n/a";
        if (row.best[0] <= 0 || row.best[peer] <= 0) return "-";
        const double r = row.best[0] / row.best[peer];
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.2f", r);
        // The unrounded quotient is compared, so 0.996 prints as "1.00" and still misses a target
        // of 1. Missing both targets leaves a single mark.
        if (r < target && mark.empty()) mark = "  below target";  // a target of 0 is never missed
        return buf;
    }

    static std::string target_text(double target) {
        char buf[16] = "-";
        if (target > 0) std::snprintf(buf, sizeof buf, "%.1f", target);
        return buf;
    }
    // Benchmark name to row index and side number.
    std::map<std::string, std::pair<std::size_t, int>> index_;
};

}  // namespace

// An empty Side means that peer has no counterpart; it is then neither checked nor registered, and
// its column shows "-".
void add_row(const RowSpec& spec, Side ours, Side openssl, Side libgcrypt) {
    rows().push_back(Row{spec, {std::move(ours), std::move(openssl), std::move(libgcrypt)}, {}, {0, 0, 0}});
}

// A fixed pattern, so that all sides get identical input: 7, 138, then 269 - 256 = 13. As 131 is
// odd, the bytes repeat only after 256.
Bytes message(std::size_t n) {
    Bytes m(n);
    for (std::size_t i = 0; i < n; ++i) m[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return m;
}

// For setup that cannot go on: it ends the whole run, whereas a failing operation spoils only its
// own row.
void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "side_by_side: %s failed\n", what);
    std::exit(1);
}

// Registers every row's two benchmarks as "<algorithm> <size>/ours" and
// ".../openssl", so that --benchmark_filter can pick rows by name.
void register_all(TableReporter& reporter) {
    for (std::size_t i = 0; i < rows().size(); ++i) {
        Row& row = rows()[i];
        // Done for each row whatever the filter says, so a disagreement shows in the exit code
        // even when that row is not timed.
        row.problem = cross_check(row);
        for (int side = 0; side < kSides; ++side) {
            if (!row.sides[side]) continue;
            const std::string name = row.spec.algorithm + " " + row.spec.size +
                                     (row.spec.threads > 1 ? ", " + std::to_string(row.spec.threads) + " threads" : "") +
                                     "/" + kSideName[side];
            reporter.map_name(name, i, side);
            // Captures the index and side by value, because the lambda runs long after this loop
            // has ended.
            auto* b = benchmark::RegisterBenchmark(name.c_str(), [i, side](benchmark::State& s) {
                run_side(s, i, side);
            });
            // Rates over elapsed time, not processor time, are what show the gain from running
            // threads together.
            if (row.spec.threads > 1) b->Threads(row.spec.threads)->UseRealTime();
        }
    }
}

// Looks at cross-check problems alone; missing a speed target does not change the exit code.
bool all_rows_sound() {
    for (const Row& row : rows())
        if (!row.problem.empty()) return false;
    return true;
}

}  // namespace qvbench

int main(int argc, char** argv) {
    // Removes the library's own flags from argv, so whatever is left over is unknown and stops the
    // program.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    qvbench::TableReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    qvbench::register_all(reporter);
    // The same reporter that register_all filled with names must be passed here, or no rate would
    // find its row.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A row whose two sides disagree is a broken row: fail, so that CI notices.
    return qvbench::all_rows_sound() ? 0 : 1;
}
