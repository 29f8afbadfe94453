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

// One line of the table. Index 0 is our side and 1 is OpenSSL in both arrays, in kSideName and in
// cross_check, so the order must stay the same everywhere.
struct Row {
    RowSpec spec;
    Side sides[2];  // ours, OpenSSL
    std::string problem;  // set by the cross-check; the row is not timed then
    double best[2] = {0, 0};  // the highest rate seen per side (work units per second)
};

const char* const kSideName[2] = {"ours", "openssl"};

// The function-local static is built on first use, so add_row works even when called during static
// initialisation. Adding a row can move the others in memory, so callers keep indexes and not
// references across additions.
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
    // Preparation is finished by now, so only op is timed. The work done is the iteration count
    // times work_per_op, and the row's unit decides which of the two rate counters receives it.
    for (auto _ : state) p.op();
    const auto work = static_cast<double>(state.iterations()) * row.spec.work_per_op;
    if (row.spec.unit == Unit::bytes)
        state.SetBytesProcessed(static_cast<std::int64_t>(work));
    else
        state.SetItemsProcessed(static_cast<std::int64_t>(work));
}

// Both sides once, outputs compared. Returns what is wrong, or "".
std::string cross_check(const Row& row) {
    // The operation must run before output is asked for, since output reports what op produced. A
    // row in which neither side has an output function cannot be compared and passes.
    Bytes out[2];
    bool has_output[2];
    for (int side = 0; side < 2; ++side) {
        const Prepared p = row.sides[side]();
        p.op();
        has_output[side] = static_cast<bool>(p.output);
        if (has_output[side]) out[side] = p.output();
    }
    if (has_output[0] != has_output[1]) return "only one side reports its output";
    if (!has_output[0]) return "";
    // An empty result stands for a failed call. This has to be tested before the comparison,
    // because two empty results would be equal and pass as agreement.
    if (out[0].empty()) return "our export failed";
    if (out[1].empty()) return "OpenSSL failed";
    if (out[0] != out[1]) return "the two sides' outputs differ";
    return "";
}

// Zero or less means that nothing was measured and prints as a dash. Byte rates are shown in
// millions: 1234567890 bytes per second gives "1234.6".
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
            // Failed runs carry no usable rate, and aggregates such as mean or median are not
            // single measurements, so neither may enter the best rate.
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            // function_name is the name as registered, without the suffixes the library adds for
            // threads or real time, so it matches the key stored by map_name.
            const auto it = index_.find(run.run_name.function_name);
            if (it == index_.end()) continue;
            Row& row = rows()[it->second.first];
            const char* counter = row.spec.unit == Unit::bytes ? "bytes_per_second" : "items_per_second";
            const auto c = run.counters.find(counter);
            if (c == run.counters.end()) continue;
            double& best = row.best[it->second.second];
            // With repetitions, the fastest one is kept.
            best = std::max(best, static_cast<double>(c->second));
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %-16s %12s %12s %-9s %7s %7s\n", "algorithm", "size", "ours", "OpenSSL", "unit",
                    "ratio", "target");
        for (const Row& row : rows()) {
            if (!seen(row)) continue;
            const char* unit = row.spec.unit == Unit::bytes ? "MB/s" : "calls/s";
            std::string ratio = "-", mark;
            // A problem takes precedence over any rates. Otherwise a ratio above 1 means that ours
            // is faster: 900 against 1200 gives 0.75. The target is tested against the unrounded
            // ratio, so 0.996 prints as 1.00 and still falls below a target of 1.0.
            if (!row.problem.empty()) {
                ratio = "n/a";
                mark = "  (" + row.problem + ")";
            } else if (row.best[0] > 0 && row.best[1] > 0) {
                const double r = row.best[0] / row.best[1];
                char buf[16];
                std::snprintf(buf, sizeof buf, "%.2f", r);
                ratio = buf;
                if (r < row.spec.target) mark = "  below target";  // a target of 0 is never missed
            }
            char target[16] = "-";
            if (row.spec.target > 0) std::snprintf(target, sizeof target, "%.1f", row.spec.target);
            const std::string size =
                row.spec.threads > 1 ? row.spec.size + ", " + std::to_string(row.spec.threads) + " thr" : row.spec.size;
            std::printf("%-28s %-16s %12s %12s %-9s %7s %7s%s\n", row.spec.algorithm.c_str(), size.c_str(), format_rate(row.best[0], row.spec.unit).c_str(),
                        format_rate(row.best[1], row.spec.unit).c_str(), unit, ratio.c_str(), target,
                        mark.c_str());
        }
        print_scaling();
        std::fflush(stdout);
    }

    // Ties a benchmark name to its row and side. Names must be unique, as a second entry under the
    // same name replaces the first.
    void map_name(const std::string& name, std::size_t row, int side) { index_[name] = {row, side}; }

private:
    // Rows run on several threads at once, against our own one-thread rate.
    void print_scaling() const {
        for (const Row& row : rows()) {
            if (row.spec.threads <= 1 || row.spec.scaling_target <= 0 || row.best[0] <= 0) continue;
            // Looks for the one-thread row with the same algorithm and size. If there is none, or
            // it was filtered out and has no rate, nothing is printed. For example, 300 on 8
            // threads against 50 on one gives 6.00.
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
        // Rows left out by a filter have no rates and are dropped from the table, but a row with a
        // problem is listed even then.
        return !row.problem.empty() || row.best[0] > 0 || row.best[1] > 0;
    }
    std::map<std::string, std::pair<std::size_t, int>> index_;
};

}  // namespace

void add_row(const RowSpec& spec, Side ours, Side openssl) {
    rows().push_back(Row{spec, {std::move(ours), std::move(openssl)}, {}, {0, 0}});
}

Bytes message(std::size_t n) {
    Bytes m(n);
    for (std::size_t i = 0; i < n; ++i) m[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return m;
}

// Ends the whole process with status 1 when ok is false, so code after the call can rely on the
// condition.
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
        // The check runs for each row at registration, before any filter applies, so the exit
        // status covers rows that are never timed.
        row.problem = cross_check(row);
        for (int side = 0; side < 2; ++side) {
            const std::string name = row.spec.algorithm + " " + row.spec.size +
                                     (row.spec.threads > 1 ? ", " + std::to_string(row.spec.threads) + " threads" : "") +
                                     "/" + kSideName[side];
            reporter.map_name(name, i, side);
            // The lambda runs long after this loop has ended, so it captures the index and side by
            // value.
            auto* b = benchmark::RegisterBenchmark(name.c_str(), [i, side](benchmark::State& s) {
                run_side(s, i, side);
            });
            // With several threads the rate is taken over elapsed time and not CPU time, which is
            // what the scaling figures need.
            if (row.spec.threads > 1) b->Threads(row.spec.threads)->UseRealTime();
        }
    }
}

bool all_rows_sound() {
    for (const Row& row : rows())
        if (!row.problem.empty()) return false;
    return true;
}

}  // namespace qvbench

int main(int argc, char** argv) {
    // Initialize removes the flags it knows from argv, so whatever is left is unknown and ends the
    // program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    qvbench::TableReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    // Rows must be registered before the run starts, and the reporter needs its name index filled
    // before the first result arrives.
    qvbench::register_all(reporter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A row whose two sides disagree is a broken row: fail, so that CI notices.
    return qvbench::all_rows_sound() ? 0 : 1;
}
