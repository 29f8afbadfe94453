// What needs the Windows system: its device names as outputs, and files that
// another program holds open.
#include "tools/cli.hpp"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <vector>

namespace {

using namespace qvcli;

std::set<std::string> names_in(const std::string& path) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path)) names.insert(e.path().filename().string());
    return names;
}

// NUL is in every directory; a command writes to it in place, as to /dev/null
// elsewhere, and leaves no file of its own behind.
TEST_F(Cli, DeviceNamesAreWrittenInPlace) {
    const std::string k16(32, '0');
    write("in", noise(3000, 7));
    ASSERT_EQ(run({"deflate", "in", "in.z"}).status, 0);
    ASSERT_EQ(run({"enc", "-a", "aes128", "-m", "cbc", "-k", k16, "-i", k16, "in", "in.enc"}).status, 0);
    ASSERT_EQ(run({"gcm-enc", "-k", k16, "-i", "00", "in", "in.gcm"}).status, 0);
    const std::set<std::string> before = names_in(dir.path());
    const std::vector<std::string> kCommands[] = {
        {"enc", "-a", "aes128", "-m", "cbc", "-k", k16, "-i", k16, "in"},
        {"dec", "-a", "aes128", "-m", "cbc", "-k", k16, "-i", k16, "in.enc"},
        {"gcm-enc", "-k", k16, "-i", "00", "in"},
        {"gcm-dec", "-k", k16, "-i", "00", "in.gcm"},
        {"pc1", "-k", "01", "in"},
        {"deflate", "in"},
        {"inflate", "in.z"},
    };
    for (const auto& command : kCommands) {
        for (const char* device : {"NUL", "nul"}) {
            std::vector<std::string> args = command;
            args.push_back(device);
            const Result r = run(args);
            EXPECT_EQ(r.status, 0) << args[0] << " " << device << ": " << r.err;
            EXPECT_EQ(r.err, "") << args[0] << " " << device;
        }
    }
    EXPECT_EQ(names_in(dir.path()), before);
}

}  // namespace

// A file that another program holds open without letting it be replaced stays
// as it was, the reason is the system's, and no file of the tool's is left.
TEST_F(Cli, AHeldOutputStaysAsItWas) {
    const std::string k16(32, '0');
    write("in", noise(3000, 8));
    write("held", "before");
    const std::set<std::string> before = names_in(dir.path());
    HANDLE h = CreateFileA(dir.file("held").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const std::vector<std::string> kCommands[] = {
        {"enc", "-a", "aes128", "-m", "ecb", "-k", k16, "in", "held"},
        {"deflate", "in", "held"},
    };
    for (const auto& args : kCommands) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err.rfind("quelvor " + args[0] + ": held: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find("cannot replace"), std::string::npos) << r.err;
        EXPECT_EQ(names_in(dir.path()), before) << args[0];
    }
    CloseHandle(h);
    EXPECT_EQ(read("held"), "before");
}

namespace {

const char kAbc256[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const char kEmpty256[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// At a Windows prompt the program expands its own wildcards; a pattern that
// matches nothing stays as typed.
TEST_F(Cli, WildcardsInFileArgumentsAreExpanded) {
    write("a.txt", "abc");
    write("b.txt", "");
    write("c.dat", "abc");
    const std::string a = std::string(kAbc256) + "  a.txt\n", b = std::string(kEmpty256) + "  b.txt\n";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
    } kCases[] = {
        {{"hash", "*.txt"}, 0, a + b},
        {{"hash", "?.txt"}, 0, a + b},
        {{"hash", "a.*", "c.dat"}, 0, a + kAbc256 + "  c.dat\n"},
        {{"hash", "none*.txt"}, 1, ""},
    };
    for (const auto& c : kCases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[1];
    }
    EXPECT_EQ(run({"hash", "none*.txt"}).err, "quelvor hash: none*.txt: No such file or directory (OPEN_ERROR)\n");
    EXPECT_EQ(run({"hash", "-c"}, std::string(kAbc256) + "  none?.txt\n").err,
              "quelvor hash: none?.txt: No such file or directory (OPEN_ERROR)\n"
              "quelvor hash: WARNING: 1 listed file could not be read\n");
}

// A backslash separates directories: hash prints a path as typed, and --check
// reads it back so.
TEST_F(Cli, HashWritesWindowsPathsAsTyped) {
    std::filesystem::create_directory(dir.file("sub"));
    write("sub/b.txt", "abc");
    const Result r = run({"hash", "sub\\b.txt", "sub/b.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(kAbc256) + "  sub\\b.txt\n" + kAbc256 + "  sub/b.txt\n");
    write("sums", r.out + "SHA256 (sub\\b.txt) = " + kAbc256 + "\n");
    const Result c = run({"hash", "-c", "--strict", "sums"});
    EXPECT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(c.out, "sub\\b.txt: OK\nsub/b.txt: OK\nsub\\b.txt: OK\n");
    EXPECT_EQ(run({"hash", "--tag", "sub\\b.txt"}).out, std::string("SHA256 (sub\\b.txt) = ") + kAbc256 + "\n");
}

// Names outside the ANSI code page: the tool's manifest gives it the UTF-8
// code page, so it lists them in UTF-8 and opens them from a list in UTF-8.
// (This test program has the system's code page, so the names reach the tool
// through its own wildcard expansion.)
TEST_F(Cli, NamesOutsideTheAnsiCodePage) {
    const std::wstring wide[] = {L"caf\u00e9.txt", L"\u65e5\u672c\u8a9e.txt"};
    for (const std::wstring& w : wide) {
        const std::wstring path = std::filesystem::path(dir.path()).wstring() + L"\\" + w;
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
    }
    const Result r = run({"hash", "*.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(kEmpty256) + "  caf\xC3\xA9.txt\n" + kEmpty256 +
                         "  \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt\n");
    write("sums", r.out);
    const Result c = run({"hash", "-c", "sums"});
    EXPECT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(c.out, "caf\xC3\xA9.txt: OK\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt: OK\n");

    // The library's own file functions under the tool take such a name too
    // (pc1 hands both names to PC1_File): the RC4 keystream of 0102030405.
    const std::wstring zeros = std::filesystem::path(dir.path()).wstring() + L"\\\u65e5\u672c.bin";
    HANDLE h = CreateFileW(zeros.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, std::string(16, '\0').data(), 16, &written, nullptr);
    CloseHandle(h);
    const Result k = run({"pc1", "-k", "0102030405", "*.bin", "keystream"});
    EXPECT_EQ(k.status, 0) << k.err;
    EXPECT_EQ(hex(read("keystream")), "b2396305f03dc027ccc3524a0a1118a8");
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The full Windows path of a file, as the system spells it.
std::string full_path(const std::string& path) {
    char out[MAX_PATH];
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof out, out, nullptr);
    return n > 0 && n < sizeof out ? std::string(out, n) : path;
}

const char kSourceKey[] = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\quelvorlib";

struct EventSource {
    bool present = false;
    DWORD file_type = 0;
    std::string file;
    DWORD types = 0;
};

EventSource read_event_source() {
    EventSource s;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSourceKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return s;
    s.present = true;
    char text[MAX_PATH * 2] = {};
    DWORD size = sizeof text - 1, type = 0;
    if (RegQueryValueExA(key, "EventMessageFile", nullptr, &s.file_type, reinterpret_cast<BYTE*>(text), &size) ==
        ERROR_SUCCESS)
        s.file = text;
    size = sizeof s.types;
    if (RegQueryValueExA(key, "TypesSupported", nullptr, &type, reinterpret_cast<BYTE*>(&s.types), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        s.types = 0;
    RegCloseKey(key);
    return s;
}

// The event source an installer registers, read back from the registry: the
// DLL beside the tool by default, or the one named; removed again.
TEST_F(Cli, EventSourceIsRegisteredAndRemoved) {
    const std::string dll = full_path((std::filesystem::path(QUELVOR_TOOL_PATH).parent_path() / "quelvorlib.dll").string());
    ASSERT_EQ(run({"eventlog", "unregister"}).status, 0);
    ASSERT_FALSE(read_event_source().present);

    Result r = run({"eventlog", "register"});
    EXPECT_EQ(r.status, 0) << r.err;
    EventSource s = read_event_source();
    ASSERT_TRUE(s.present);
    EXPECT_EQ(s.file_type, DWORD{REG_EXPAND_SZ});
    EXPECT_EQ(lower(s.file), lower(dll));
    EXPECT_EQ(s.types, DWORD{EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE});
    EXPECT_NE(r.out.find(s.file), std::string::npos) << r.out;

    // A DLL named by a relative path is registered by its full path; one that
    // is not there is refused and leaves the source as it was.
    write("quelvorlib.dll", "a copy");
    r = run({"eventlog", "register", "quelvorlib.dll"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lower(read_event_source().file), lower(full_path(dir.file("quelvorlib.dll"))));
    r = run({"eventlog", "register", "missing.dll"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quelvor eventlog: missing.dll: no such library file\n");
    EXPECT_EQ(lower(read_event_source().file), lower(full_path(dir.file("quelvorlib.dll"))));

    r = run({"eventlog", "unregister"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(read_event_source().present);
    EXPECT_EQ(run({"eventlog", "unregister"}).status, 0) << "nothing to remove";
    expect_refusals({{{"eventlog"}, 2, "expected register or unregister"},
                     {{"eventlog", "add"}, 2, "unknown action 'add'"},
                     {{"eventlog", "unregister", "x"}, 2, "unregister takes nothing more"}});
}

// Ctrl-C (or Ctrl-Break, or a closed console) while an output is written
// removes the partial file beside it, as the signal handler does elsewhere.
TEST_F(Cli, CtrlCRemovesThePartialOutput) {
    // The tool shares a console with this program: one of our own, where
    // Ctrl-C reaches every program attached to it but this one.
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << GetLastError();
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 0));
    SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);
    HANDLE err = CreateFileA(dir.file("err").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(err, INVALID_HANDLE_VALUE);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = read_end;
    si.hStdOutput = err;
    si.hStdError = err;
    const std::string k16(32, '0');
    std::string line = "quelvor enc -a aes128 -m ctr -k " + k16 + " -i " + k16 + " - out";
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(QUELVOR_TOOL_PATH, line.data(), nullptr, nullptr, TRUE, 0, nullptr, dir.path().c_str(),
                               &si, &pi))
        << GetLastError();
    CloseHandle(read_end);
    CloseHandle(err);
    // Only now: a program started while Ctrl-C is ignored ignores it too.
    SetConsoleCtrlHandler(nullptr, TRUE);
    DWORD written = 0;
    WriteFile(write_end, "partial", 7, &written, nullptr);
    // The tool is writing its temporary file when the event comes.
    auto partial_files = [&] {
        std::set<std::string> names = names_in(dir.path());
        std::erase_if(names, [](const std::string& n) { return n.rfind("out.quelvor-", 0) != 0; });
        return names;
    };
    for (int i = 0; i < 800 && partial_files().empty(); ++i) Sleep(25);
    EXPECT_EQ(partial_files().size(), 1u);
    EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
    const DWORD waited = WaitForSingleObject(pi.hProcess, 30000);
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 9);
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(write_end);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    SetConsoleCtrlHandler(nullptr, FALSE);
    FreeConsole();
    EXPECT_EQ(partial_files(), std::set<std::string>{});
    EXPECT_FALSE(exists("out"));
}

}  // namespace
