// Outputs on a POSIX system: the permissions of new and replaced files, their
// owner and group, files this user may not write, a full file system, memory
// that runs out, and a prompt with no terminal.
#include "tools/cli.hpp"
#include "tools/posix/child.hpp"

#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>

namespace {

using namespace qvcli;

const std::string k16(32, '0');

// The permission bits of a file, or -1 when it is missing.
int mode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// The names in a directory, for what a command left behind.
std::vector<std::string> names_in(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What a user types at a console prompt.
std::string typing() {
    std::string t;
    for (int i = 0; i < 160; ++i) t += i % 2 ? 'k' : 'j';
    return t;
}

// Sets the umask for one test and puts the old one back.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t old_;
};

// The commands that write OUT from IN, with the inputs they need made by the
// fixture: "plain", "plain.enc" (aes128 cbc), "plain.gcm", "plain.z".
class Outputs : public Cli {
protected:
    void SetUp() override {
        write("plain", noise(3000, 11));
        ASSERT_EQ(run(with({"enc", "-a", "aes128", "-m", "cbc", "-k", k16, "-i", k16}, "plain", "plain.enc")).status, 0);
        ASSERT_EQ(run(with({"gcm-enc", "-k", k16, "-i", "00"}, "plain", "plain.gcm")).status, 0);
        ASSERT_EQ(run({"deflate", "plain", "plain.z"}).status, 0);
    }

    static std::vector<std::string> with(std::vector<std::string> args, const std::string& in, const std::string& out) {
        args.push_back(in);
        args.push_back(out);
        return args;
    }

    // Each command that writes a file, on its input, writing `out`.
    static std::vector<std::vector<std::string>> writers(const std::string& out) {
        return {
            with({"enc", "-a", "aes128", "-m", "cbc", "-k", k16, "-i", k16}, "plain", out),
            with({"dec", "-a", "aes128", "-m", "cbc", "-k", k16, "-i", k16}, "plain.enc", out),
            with({"gcm-enc", "-k", k16, "-i", "00"}, "plain", out),
            with({"gcm-dec", "-k", k16, "-i", "00"}, "plain.gcm", out),
            with({"pc1", "-k", "0102"}, "plain", out),
            with({"deflate"}, "plain", out),
            with({"inflate"}, "plain.z", out),
        };
    }
};

// What is decrypted is its owner's alone unless the user asks otherwise; what
// is encrypted or compressed gets what a shell redirect gives. A replaced file
// keeps its permissions; a seed file is always its owner's alone.
TEST_F(Outputs, PermissionsOfNewAndReplacedFiles) {
    const Umask mask(022);
    const int kWant[] = {0644, 0600, 0644, 0600, 0600, 0644, 0644};
    const auto commands = writers("new");
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const Result r = run(commands[i]);
        ASSERT_EQ(r.status, 0) << commands[i][0] << ": " << r.err;
        EXPECT_EQ(mode_of(dir.file("new")), kWant[i]) << commands[i][0];
        std::remove(dir.file("new").c_str());
        // An existing file keeps its own.
        write("old", "before");
        ASSERT_EQ(::chmod(dir.file("old").c_str(), 0604), 0);
        ASSERT_EQ(run(writers("old")[i]).status, 0) << commands[i][0];
        EXPECT_EQ(mode_of(dir.file("old")), 0604) << commands[i][0];
        EXPECT_NE(read("old"), "before") << commands[i][0];
    }
    // --file-mode gives a new file exactly that mode, whatever the umask.
    const struct {
        std::vector<std::string> args;
        mode_t umask;
        int mode;
    } kAsked[] = {
        {with({"dec", "-a", "aes128", "-m", "cbc", "-k", k16, "-i", k16, "--file-mode", "640"}, "plain.enc", "new"), 022, 0640},
        {with({"gcm-dec", "-k", k16, "-i", "00", "--file-mode=0644"}, "plain.gcm", "new"), 077, 0644},
        {with({"pc1", "-k", "01", "--file-mode", "0"}, "plain", "new"), 022, 0},
        {with({"enc", "-a", "aes128", "-m", "ecb", "-k", k16, "--file-mode", "600"}, "plain", "new"), 0, 0600},
        // Without it the umask still takes from the defaults.
        {with({"dec", "-a", "aes128", "-m", "cbc", "-k", k16, "-i", k16}, "plain.enc", "new"), 077, 0600},
        {with({"enc", "-a", "aes128", "-m", "ecb", "-k", k16}, "plain", "new"), 027, 0640},
        {with({"dec", "-a", "aes128", "-m", "cbc", "-k", k16, "-i", k16}, "plain.enc", "new"), 0266, 0400},
    };
    for (const auto& c : kAsked) {
        const Umask inner(c.umask);
        const Result r = run(c.args);
        ASSERT_EQ(r.status, 0) << c.args[0] << ": " << r.err;
        EXPECT_EQ(mode_of(dir.file("new")), c.mode) << c.args[0] << " " << c.args[c.args.size() - 3];
        std::remove(dir.file("new").c_str());
    }
    // A seed file replaces one that others could read, as its owner's alone.
    write("seed.bin", std::string(64, 's'));
    ASSERT_EQ(::chmod(dir.file("seed.bin").c_str(), 0644), 0);
    ASSERT_EQ(run({"seed", "make", "seed.bin", "--console"}, typing()).status, 0);
    EXPECT_EQ(mode_of(dir.file("seed.bin")), 0600);
    EXPECT_EQ(read("seed.bin").size(), 64u);

    expect_refusals({
        {with({"dec", "-a", "aes128", "-m", "ecb", "-k", k16, "--file-mode", "8"}, "plain.enc", "x"), 2,
         "quelvor dec: --file-mode: not a mode of 0 to 777 in octal: '8'"},
        {with({"pc1", "-k", "01", "--file-mode", "1000"}, "plain", "x"), 2, "--file-mode: not a mode"},
        {with({"gcm-dec", "-k", k16, "-i", "00", "--file-mode", "u+r"}, "plain.gcm", "x"), 2, "--file-mode: not a mode"},
        {with({"dec", "-a", "aes128", "-m", "ecb", "-k", k16, "--file-mode", ""}, "plain.enc", "x"), 2,
         "--file-mode: not a mode"},
    });
    EXPECT_FALSE(exists("x"));
}

// The user nobody, for what root may do and others may not; -1 when the test
// does not run as root.
uid_t other_user() { return ::geteuid() == 0 ? 65534 : static_cast<uid_t>(-1); }

// A file this user may not write is refused, as a shell redirect refuses it,
// even where the directory would let the tool replace it; it stays as it was.
TEST_F(Outputs, AFileTheUserMayNotWriteIsRefused) {
    const ChildSetting as{other_user()};
    // The other user works in the directory and reads the inputs.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    for (const char* f : {"plain", "plain.enc", "plain.gcm", "plain.z"}) ASSERT_EQ(::chmod(dir.file(f).c_str(), 0644), 0);
    write("w.txt", "not yours");
    ASSERT_EQ(::chmod(dir.file("w.txt").c_str(), 0444), 0);
    const std::vector<std::string> before = names_in(dir.path());
    auto commands = writers("w.txt");
    commands.push_back({"seed", "make", "w.txt", "--console"});
    for (const auto& args : commands) {
        const Result r = run_child(dir, args, as, typing());
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, "quelvor " + args[0] + ": w.txt: Permission denied (" +
                             (args[0] == "seed" ? "PRNG_ERR_FILE_CREATE" : "CREATE_ERROR") + ")\n");
        EXPECT_EQ(read("w.txt"), "not yours") << args[0];
        EXPECT_EQ(names_in(dir.path()), before) << args[0];
    }
}

// A replaced file keeps its owner and group where the system allows; where it
// does not (another user's file that this user may write), the new file is
// this user's and gives the old group's rights to no other group.
TEST_F(Outputs, AReplacedFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to other users";
    write("theirs", "before");
    ASSERT_EQ(::chown(dir.file("theirs").c_str(), 4321, 4322), 0);
    ASSERT_EQ(::chmod(dir.file("theirs").c_str(), 0640), 0);
    for (const auto& args : writers("theirs")) {
        ASSERT_EQ(run(args).status, 0) << args[0];
        struct stat st {};
        ASSERT_EQ(::stat(dir.file("theirs").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4321u) << args[0];
        EXPECT_EQ(st.st_gid, 4322u) << args[0];
        EXPECT_EQ(st.st_mode & 07777, 0640u) << args[0];
    }
    // Root's file that everyone may write, replaced by nobody.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    for (const char* f : {"plain", "plain.enc"}) ASSERT_EQ(::chmod(dir.file(f).c_str(), 0644), 0);
    write("shared", "before");
    ASSERT_EQ(::chmod(dir.file("shared").c_str(), 0666), 0);
    const Result r = run_child(dir, writers("shared")[1], ChildSetting{65534});
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("shared").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0606u);
}

// An output reaches the disk before its name does: the temporary file is
// flushed before the rename, and the directory after it. Seen in the system
// calls the tool makes, where strace can trace it.
TEST_F(Outputs, AnOutputIsFlushedAroundItsRename) {
    const char* strace = "/usr/bin/strace";
    if (kSanitized) GTEST_SKIP() << "the leak checker cannot run under a tracer";
    if (::access(strace, X_OK) != 0) GTEST_SKIP() << "no strace here";
    const std::string trace = dir.file(".trace");
    for (const auto& command : writers("out")) {
        std::vector<std::string> args = {"-f", "-qq", "-o", trace, "-e", "trace=fsync,rename,renameat,renameat2",
                                         QUELVOR_TOOL_PATH};
        args.insert(args.end(), command.begin(), command.end());
        const int status = qvtest::run_program(strace, args, dir.path(), dir.write(".in", ""), dir.file(".out"),
                                               dir.file(".err"));
        if (status != 0 && !exists("out")) GTEST_SKIP() << "strace cannot trace here: " << read(".err");
        ASSERT_EQ(status, 0) << command[0] << ": " << read(".err");
        // The calls in order: an fsync, the rename to "out", an fsync.
        std::vector<std::string> calls;
        const std::string text = read(".trace");
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            const std::string line = text.substr(at, end - at);
            at = end + 1;
            if (line.find(" fsync(") != std::string::npos) calls.push_back("fsync");
            if (line.find(" rename") != std::string::npos && line.find("\"out\") = 0") != std::string::npos)
                calls.push_back("rename");
        }
        EXPECT_EQ(calls, (std::vector<std::string>{"fsync", "rename", "fsync"})) << command[0] << ":\n" << text;
        std::remove(dir.file("out").c_str());
    }
}

// A small file system of its own, full once a few KiB are written; unmounted
// when it goes. Empty path() when this process may not mount one.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& where) : path_(where) {
        if (::geteuid() != 0 || ::mkdir(where.c_str(), 0755) != 0) return;
        if (::mount("quelvor-test", where.c_str(), "tmpfs", 0, "size=64k") != 0) {
            ::rmdir(where.c_str());
            return;
        }
        mounted_ = true;
    }
    ~SmallFileSystem() {
        if (!mounted_) return;
        ::umount2(path_.c_str(), MNT_DETACH);
        ::rmdir(path_.c_str());
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::string path_;
    bool mounted_ = false;
};

// On a full file system every command that writes a file says so with the
// system's reason, keeps the old output and leaves nothing of its own.
TEST_F(Outputs, AFullFileSystemKeepsTheOldOutput) {
    const SmallFileSystem fs(dir.file("small"));
    if (!fs.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    // Inputs larger than the file system.
    write("plain", noise(200000, 12));
    ASSERT_EQ(run({"enc", "-a", "aes128", "-m", "cbc", "-k", k16, "-i", k16, "plain", "plain.enc"}).status, 0);
    ASSERT_EQ(run({"gcm-enc", "-k", k16, "-i", "00", "plain", "plain.gcm"}).status, 0);
    ASSERT_EQ(run({"deflate", "plain", "plain.z"}).status, 0);
    write("small/out", "the old output");
    for (const auto& args : writers("small/out")) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, "quelvor " + args[0] + ": small/out: No space left on device (WRITE_ERROR)\n");
        EXPECT_EQ(read("small/out"), "the old output") << args[0];
        EXPECT_EQ(names_in(dir.file("small")), std::vector<std::string>{"out"}) << args[0];
    }
    // Full to the last byte: a seed file stays as it was too.
    write("small/seed", std::string(64, 's'));
    const int fill = ::open(dir.file("small/fill").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fill, 0);
    const std::string page(4096, 'f');
    while (::write(fill, page.data(), page.size()) > 0) {
    }
    ::close(fill);
    const Result r = run({"seed", "make", "small/seed", "--console"}, typing());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(read("small/seed"), std::string(64, 's'));
}

// Memory that runs out ends the command with a message and status 1, not an
// abort (and a core file holding the key); no partial output is left. Work
// that streams runs within the same limit.
TEST_F(Outputs, MemoryThatRunsOutEndsTheCommand) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    {
        // 1 GiB that takes no room on disk: the commands that hold a whole
        // message ask for that much at once.
        std::FILE* f = std::fopen(dir.file("big").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(::ftruncate(::fileno(f), off_t{1} << 30), 0);
        std::fclose(f);
    }
    const ChildSetting limited{static_cast<uid_t>(-1), rlim_t{256} << 20};
    const std::vector<std::string> kCommands[] = {
        {"gcm-enc", "-k", k16, "-i", "00", "big", "out"},
        {"gcm-dec", "-k", k16, "-i", "00", "big", "-"},
    };
    for (const auto& args : kCommands) {
        const Result r = run_child(dir, args, limited);
        EXPECT_EQ(r.status, 1) << args[0] << ": " << r.err;
        EXPECT_EQ(r.err, "quelvor " + args[0] + ": out of memory\n");
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_FALSE(exists("out")) << args[0];
    }
    const Result r = run_child(dir, {"hash", "big"}, limited);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "49bc20df15e412a64472421e13fe86ff1c5165e18b2afccf160d4dc19fe68a14  big\n");
}

// With no terminal the prompt falls back to standard input; when that ends
// before full strength, nothing is made, unless --eof-ok asks for it.
TEST_F(Outputs, APromptWithoutATerminal) {
    const ChildSetting detached{static_cast<uid_t>(-1), 0, true};
    write("seed.bin", std::string(64, 's'));
    for (const char* file : {"seed.bin", "new.bin"}) {
        Result r = run_child(dir, {"seed", "make", file}, detached);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err, std::string("quelvor seed: the prompt ended with standard input, short of full strength; ") +
                             file + " not written (--eof-ok takes it)\n");
        r = run_child(dir, {"rand", "-n", "8", "--prompt"}, detached);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out.substr(r.out.size() - 2), "%\n") << "no bytes after the prompt: " << r.out;
    }
    EXPECT_EQ(read("seed.bin"), std::string(64, 's'));
    EXPECT_FALSE(exists("new.bin"));
    const Result r = run_child(dir, {"seed", "make", "new.bin", "--eof-ok"}, detached);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read("new.bin").size(), 64u);
}

}  // namespace
