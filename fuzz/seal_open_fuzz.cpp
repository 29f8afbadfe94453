// `quelvor open` on hostile sealed files, through the tool's own entry with a
// fixed key file, in a scratch directory of this process:
// - open never crashes and fails with status 1, never 2 (the command line is
//   always right);
// - a failed open leaves the directory as it was: no OUT, no temporary file
//   beside it, the input unchanged;
// - a successful open gives exactly as many bytes as the file's size allows
//   (header, the data in chunks of the header's size with a tag each, and
//   the end chunk), and those bytes, sealed again under the key and opened,
//   come back the same.
// The seeds (fuzz/corpus/seal_open_fuzz) are files sealed under this key,
// with 64 KiB chunks as seal writes them and with 1 KiB chunks, so that a
// mutation reaches several chunks in a small input (make_seal_seeds.py).
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "fuzz_support.hpp"

namespace qvtool {
int tool_main(int argc, char** argv);
}

namespace {

namespace fs = std::filesystem;

const char kKeyHex[] = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f\n";
constexpr std::size_t kHeaderSize = 77, kTag = 16, kAtShift = 9;

struct Scratch {
    fs::path dir, key, in, out, again, back;
};

void remove_scratch();

// One directory per process, named by its id; the directories of processes
// that are gone (an interrupted fuzzer ends without its exit handlers) are
// removed when the next one starts. Never destroyed: the handler that removes
// the directory at exit reads it.
Scratch& scratch() {
    static Scratch* const s = [] {
        // tmpfs where there is one: the tool syncs each file it commits.
        const fs::path base = access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
        const std::string stem = "seal_open_fuzz-";
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(base, ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(stem, 0) != 0) continue;
            const long pid = std::strtol(name.c_str() + stem.size(), nullptr, 10);
            if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(e.path(), ec);
        }
        auto* r = new Scratch;
        r->dir = base / (stem + std::to_string(getpid()));
        fs::remove_all(r->dir, ec);
        if (!fs::create_directory(r->dir, ec)) qvfuzz::broken("no scratch directory", __LINE__);
        r->key = r->dir / "key";
        r->in = r->dir / "in";
        r->out = r->dir / "out";
        r->again = r->dir / "again";
        r->back = r->dir / "back";
        std::ofstream(r->key) << kKeyHex;
        std::atexit(remove_scratch);
        return r;
    }();
    return *s;
}

void remove_scratch() {
    std::error_code ec;
    fs::remove_all(scratch().dir, ec);
}

std::string read_all(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// The tool says why each hostile file is refused, one line per input, on
// stdio's stderr: that stream is /dev/null while the tool runs. Only the
// stream changes, not descriptor 2, where the sanitizers and the fuzzer
// itself (it keeps the stream it started with) still write, so that a
// report, a timeout or an interruption during a run is seen as usual. The
// tool arms its own handlers for SIGINT, SIGTERM, SIGHUP and SIGPIPE to
// remove a partial output; the fuzzer's are put back after each run, so that
// an interrupted run still ends with the fuzzer's report.
class Tool {
public:
    static Tool& get() {
        static Tool t;
        return t;
    }
    int run(std::initializer_list<std::string> words) {
        std::vector<std::string> copy(words);
        std::vector<char*> argv;
        for (auto& w : copy) argv.push_back(w.data());
        argv.push_back(nullptr);
        std::FILE* const err = stderr;
        stderr = null_;
        const int rc = qvtool::tool_main(static_cast<int>(copy.size()), argv.data());
        stderr = err;
        for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &saved_[i], nullptr);
        return rc;
    }

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
    Tool() : null_(std::fopen("/dev/null", "we")) {
        if (null_ == nullptr) qvfuzz::broken("no /dev/null", __LINE__);
        for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], nullptr, &saved_[i]);
    }
    std::FILE* null_;
    struct sigaction saved_[std::size(kSignals)] {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Scratch& s = scratch();
    Tool& tool = Tool::get();
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream f(s.in, std::ios::binary | std::ios::trunc);
        f.write(input.data(), static_cast<std::streamsize>(input.size()));
        QV_CHECK(f.good());
    }
    const std::set<std::string> before = names_in(s.dir);

    const int rc = tool.run({"quelvor", "open", "-K", s.key.string(), s.in.string(), s.out.string()});
    QV_CHECK(rc == 0 || rc == 1);
    QV_CHECK(read_all(s.in) == input);
    if (rc != 0) {
        QV_CHECK(names_in(s.dir) == before);
        return 0;
    }
    const std::string plain = read_all(s.out);
    // Only a header seal wrote (it is authenticated) opens, so its chunk size is sound.
    QV_CHECK(size >= kHeaderSize + kTag && data[kAtShift] >= 10 && data[kAtShift] <= 24);
    const std::size_t chunk = std::size_t{1} << data[kAtShift];
    const std::size_t chunks = (plain.size() + chunk - 1) / chunk;
    QV_CHECK(size == kHeaderSize + plain.size() + kTag * (chunks + 1));

    QV_CHECK(tool.run({"quelvor", "seal", "-K", s.key.string(), s.out.string(), s.again.string()}) == 0);
    QV_CHECK(tool.run({"quelvor", "open", "-K", s.key.string(), s.again.string(), s.back.string()}) == 0);
    QV_CHECK(read_all(s.back) == plain);
    for (const fs::path& p : {s.out, s.again, s.back}) fs::remove(p);
    QV_CHECK(names_in(s.dir) == before);
    return 0;
}
