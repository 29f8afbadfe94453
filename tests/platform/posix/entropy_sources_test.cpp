// The Linux readings of the full entropy stir: the process and system
// statistics come whole and from their start, also from descriptors kept
// open between stirs; a child after fork reads its own process; a descriptor
// number the program took over is left alone; descriptors do not pile up.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "support/os.hpp"
#include "support/vec_file.hpp"

namespace {

namespace pf = quelvor::platform;

void collect(void* ctx, const void* data, std::size_t n) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), n);
}

std::string system_state() {
    std::string s;
    pf::entropy_system_state(&collect, &s);
    return s;
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::size_t lines(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

// What a sweep must look like: this process's /proc/self/stat line, the
// /proc/loadavg line and the whole of /proc/stat, each from its first byte.
// Returns "" when it does, else what is wrong.
std::string check_state(const std::string& s, pid_t pid) {
    const std::size_t first = s.find('\n');
    if (first == std::string::npos) return "no line at all";
    if (s.compare(0, std::to_string(pid).size() + 2, std::to_string(pid) + " (") != 0)
        return "not the stat line of process " + std::to_string(pid) + ": " + s.substr(0, first);
    const std::size_t second = s.find('\n', first + 1);
    if (second == std::string::npos) return "no load line";
    std::istringstream load(s.substr(first + 1, second - first - 1));
    double a, b, c;
    std::string tasks;
    long last_pid;
    if (!(load >> a >> b >> c >> tasks >> last_pid) || tasks.find('/') == std::string::npos)
        return "not a load line: " + s.substr(first + 1, second - first - 1);
    const std::string stat = s.substr(second + 1);
    if (stat.compare(0, 4, "cpu ") != 0) return "the system statistics do not start with the cpu line";
    if (lines(stat) != lines(read_file("/proc/stat"))) return "the system statistics are not whole";
    return "";
}

// The descriptors of this process open on path (as /proc/self/fd names it).
std::vector<int> descriptors_of(const std::string& path) {
    std::vector<int> fds;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return fds;
    while (const dirent* e = ::readdir(dir)) {
        char target[512];
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        if (std::string(target, static_cast<std::size_t>(n)) == path) fds.push_back(std::atoi(e->d_name));
    }
    ::closedir(dir);
    return fds;
}

std::size_t open_descriptors() {
    std::size_t n = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    while (const dirent* e = ::readdir(dir)) n += e->d_name[0] != '.';
    ::closedir(dir);
    return n;
}

TEST(EntropySources, SystemStateIsEveryFileWholeAndFromItsStart) {
    // The first sweep opens the files, the next ones read them again.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(check_state(system_state(), ::getpid()), "");
    }
}

TEST(EntropySources, AChildAfterForkReadsItsOwnProcess) {
    ASSERT_EQ(check_state(system_state(), ::getpid()), "");  // the parent's descriptors are kept
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool ok = check_state(system_state(), ::getpid()).empty() &&
                        check_state(system_state(), ::getpid()).empty();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child read another process's statistics";
    EXPECT_EQ(check_state(system_state(), ::getpid()), "");
}

// A program may close every descriptor it did not open itself and reuse the
// numbers. The readings then come from fresh descriptors, and the program's
// files are neither read nor closed.
TEST(EntropySources, ADescriptorTheProgramTookOverIsLeftAlone) {
    ASSERT_EQ(check_state(system_state(), ::getpid()), "");
    std::vector<int> taken;
    for (const std::string& path :
         {"/proc/" + std::to_string(::getpid()) + "/stat", std::string("/proc/loadavg"), std::string("/proc/stat")})
        for (const int fd : descriptors_of(path)) taken.push_back(fd);
    ASSERT_FALSE(taken.empty()) << "no descriptor is kept";

    const qvtest::TempDir dir;
    const std::string file = dir.file("program-file");
    const std::string marker = "the program's own data\n";
    std::ofstream(file) << marker;
    struct stat want;
    for (const int fd : taken) {
        const int mine = ::open(file.c_str(), O_RDONLY);
        ASSERT_GE(mine, 0);
        ASSERT_EQ(::dup2(mine, fd), fd);  // closes the kept descriptor, the number is the program's now
        ::close(mine);
    }
    ASSERT_EQ(::stat(file.c_str(), &want), 0);

    const std::string s = system_state();
    EXPECT_EQ(check_state(s, ::getpid()), "");
    EXPECT_EQ(s.find(marker), std::string::npos) << "the program's file was read";
    for (const int fd : taken) {
        struct stat got;
        ASSERT_EQ(::fstat(fd, &got), 0) << "descriptor " << fd << " was closed";
        EXPECT_EQ(got.st_ino, want.st_ino);
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
        ::close(fd);
    }
}

TEST(EntropySources, KeptDescriptorsDoNotPileUp) {
    std::string sink;
    for (int i = 0; i < 3; ++i) {
        system_state();
        pf::entropy_power_status(&collect, &sink);
    }
    const std::size_t before = open_descriptors();
    for (int i = 0; i < 200; ++i) {
        system_state();
        pf::entropy_power_status(&collect, &sink);
    }
    EXPECT_EQ(open_descriptors(), before);
}

// The power supplies as a fresh listing of the directory gives them, every
// time: each entry's name followed by its uevent file.
TEST(EntropySources, PowerStatusListsTheDirectoryAfresh) {
    const std::string root = "/sys/class/power_supply";
    std::string want;
    bool any = false;
    if (DIR* dir = ::opendir(root.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            want += e->d_name;
            const std::string uevent = root + "/" + e->d_name + "/uevent";
            if (::access(uevent.c_str(), R_OK) == 0) {
                any = true;
                want += read_file(uevent);
            }
        }
        ::closedir(dir);
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::string got;
        EXPECT_EQ(pf::entropy_power_status(&collect, &got), any);
        // A battery's uevent changes as it charges; the names and the keys stay.
        EXPECT_EQ(lines(got), lines(want));
        if (!any) {
            EXPECT_EQ(got, want);
        }
    }
}

}  // namespace
