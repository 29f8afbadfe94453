// The tests' operating-system helpers on Windows.
#include "support/os.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "platform/windows/report_calls.hpp"  // and windows.h
#include "support/windows/report_recorder.hpp"

namespace qvtest {

std::string make_temp_dir() {
    static std::atomic<unsigned> counter{0};
    char base[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof base, base);
    if (n == 0 || n > MAX_PATH) throw std::runtime_error("GetTempPathA failed");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = std::string(base) + "quelvor-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(counter++) + "-" + std::to_string(GetTickCount());
        if (CreateDirectoryA(path.c_str(), nullptr)) return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw std::runtime_error("cannot make a temporary directory");
}

bool path_exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool hard_link(const std::string& from, const std::string& to) {
    return CreateHardLinkA(to.c_str(), from.c_str(), nullptr) != 0;
}

// Making a symbolic link needs a privilege or the system's developer mode.
// Wine accepts the call and makes nothing, so the link is looked for after.
bool symbolic_link(const std::string& target, const std::string& link) {
    if (!CreateSymbolicLinkA(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) return false;
    const DWORD attributes = GetFileAttributesA(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// No file opens for reading and then fails every read here.
std::string unreadable_file() { return ""; }

std::string full_device() { return ""; }

void set_env(const char* name, const char* value) { _putenv_s(name, value); }
// An empty value removes the variable.
void unset_env(const char* name) { _putenv_s(name, ""); }

int process_id() { return static_cast<int>(GetCurrentProcessId()); }

const char kTextLineEnd[] = "\r\n";

namespace {

// One argument as the C runtime's command-line parser reads it back.
std::string quote_argument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string q = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') q.append(2 * backslashes + 1, '\\');
        else q.append(backslashes, '\\');
        backslashes = 0;
        q += c;
    }
    q.append(2 * backslashes, '\\');
    q += '"';
    return q;
}

HANDLE open_inheritable(const std::string& name, bool write) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileA(name.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int run_program(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                const std::string& in, const std::string& out, const std::string& err) {
    std::string line = quote_argument(program);
    for (const std::string& a : args) line += " " + quote_argument(a);
    // Opened one after another, so that a failure names its file and error.
    HANDLE h[3] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
    const std::string* names[3] = {&in, &out, &err};
    int status = -1;
    bool opened = true;
    for (int i = 0; i < 3 && opened; ++i) {
        h[i] = open_inheritable(*names[i], i > 0);
        if (h[i] == INVALID_HANDLE_VALUE) {
            std::fprintf(stderr, "run_program: cannot open %s (error %lu)\n", names[i]->c_str(), GetLastError());
            opened = false;
        }
    }
    if (opened) {
        STARTUPINFOA si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = h[0];
        si.hStdOutput = h[1];
        si.hStdError = h[2];
        PROCESS_INFORMATION pi{};
        // Under Wine a start now and then fails with ERROR_INTERNAL_ERROR
        // before the program runs at all (about once in a few hundred starts
        // while other programs start processes too; any program, not only
        // ours). Windows gives that error for no program that exists, so the
        // start is tried again then; a program that fails to load gives
        // another error and is not.
        BOOL started = FALSE;
        for (int attempt = 0; attempt < 5 && !started; ++attempt) {
            started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, cwd.c_str(),
                                     &si, &pi);
            if (!started && GetLastError() != ERROR_INTERNAL_ERROR) break;
            if (!started) Sleep(50);
        }
        if (started) {
            WaitForSingleObject(pi.hProcess, INFINITE);
            DWORD code = 0;
            GetExitCodeProcess(pi.hProcess, &code);
            status = static_cast<int>(code);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        } else {
            std::fprintf(stderr, "run_program: CreateProcessA failed (error %lu)\n", GetLastError());
        }
    }
    for (HANDLE x : h)
        if (x != INVALID_HANDLE_VALUE) CloseHandle(x);
    return status;
}

// Committed pages read as zeros; they are given memory only as they are read.
const void* map_zero_pages(std::size_t n) { return VirtualAlloc(nullptr, n, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY); }

void release_zero_pages(const void* p, std::size_t /*n*/) { VirtualFree(const_cast<void*>(p), 0, MEM_RELEASE); }

// ---- Recording the event log and the message box ----

namespace {

struct Recording {
    std::mutex mu;
    int installed = 0;
    quelvor::platform::ReportCalls saved{};
    std::vector<RecordedEvent> events;
    std::vector<RecordedBox> boxes;
    std::string source;
    bool local = false;
};

Recording& recording() {
    static Recording r;
    return r;
}

// A handle value of our own for the registered source.
HANDLE const kSource = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x5151));

HANDLE WINAPI rec_register(LPCSTR server, LPCSTR source) {
    Recording& r = recording();
    std::lock_guard lock(r.mu);
    r.source = source ? source : "";
    r.local = server == nullptr;
    return kSource;
}

BOOL WINAPI rec_report(HANDLE log, WORD type, WORD category, DWORD id, PSID user, WORD count, DWORD data_size,
                       LPCSTR* texts, LPVOID /*data*/) {
    Recording& r = recording();
    std::lock_guard lock(r.mu);
    if (log != kSource) return FALSE;
    RecordedEvent e{r.source, r.local, type, category, id, user != nullptr, {}, data_size, false};
    for (WORD i = 0; i < count; ++i) e.strings.emplace_back(texts[i] ? texts[i] : "");
    r.events.push_back(e);
    return TRUE;
}

BOOL WINAPI rec_deregister(HANDLE log) {
    Recording& r = recording();
    std::lock_guard lock(r.mu);
    if (log != kSource) return FALSE;
    if (!r.events.empty()) r.events.back().released = true;
    return TRUE;
}

int WINAPI rec_box(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    Recording& r = recording();
    std::lock_guard lock(r.mu);
    r.boxes.push_back({owner != nullptr, text ? text : "", caption ? caption : "", type});
    return IDOK;
}

}  // namespace

ReportRecorder::ReportRecorder() {
    Recording& r = recording();
    std::lock_guard lock(r.mu);
    if (r.installed++ == 0) {
        r.events.clear();
        r.boxes.clear();
        r.saved = quelvor::platform::report_calls_replace_for_tests({rec_register, rec_report, rec_deregister, rec_box});
    }
}

ReportRecorder::~ReportRecorder() {
    Recording& r = recording();
    std::lock_guard lock(r.mu);
    if (--r.installed == 0) quelvor::platform::report_calls_replace_for_tests(r.saved);
}

std::vector<RecordedEvent> ReportRecorder::take_events() {
    Recording& r = recording();
    std::lock_guard lock(r.mu);
    return std::exchange(r.events, {});
}

std::vector<RecordedBox> ReportRecorder::take_boxes() {
    Recording& r = recording();
    std::lock_guard lock(r.mu);
    return std::exchange(r.boxes, {});
}

// ---- Report options: the registry key of the options ----
//
// The options key is one for the whole machine, while the test programs run
// side by side and each sets options of its own. So while a ReportOptions
// lives, HKEY_LOCAL_MACHINE of this process is a private key of its own
// (RegOverridePredefKey), under which the library opens its options key by
// the usual path. A death test's child, which runs the test again from its
// start, sets up its own.

namespace {

constexpr const char kKey[] = "Software\\Harnoth\\Quelvor\\Options";
constexpr const char* kNames[] = {"NoMessageBox", "NoErrorLog", "ErrorLogDir"};

class PrivateMachineKey {
public:
    void enter() {
        std::lock_guard lock(mu_);
        if (users_++ > 0) return;
        path_ = "Software\\Harnoth\\Quelvor tests\\" + std::to_string(GetCurrentProcessId());
        RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
        if (RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                            nullptr) != ERROR_SUCCESS ||
            RegOverridePredefKey(HKEY_LOCAL_MACHINE, key_) != ERROR_SUCCESS)
            throw std::runtime_error("cannot set up a private options key");
    }
    void leave() {
        std::lock_guard lock(mu_);
        if (--users_ > 0) return;
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        RegCloseKey(key_);
        RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, path_.c_str());
    }

private:
    std::mutex mu_;
    int users_ = 0;
    std::string path_;
    HKEY key_ = nullptr;
};

PrivateMachineKey& private_machine_key() {
    static PrivateMachineKey k;
    return k;
}

struct SavedValue {
    bool present = false;
    DWORD type = 0;
    std::vector<BYTE> data;
};

HKEY open_key() {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        throw std::runtime_error("cannot open the options key");
    return key;
}

}  // namespace

struct ReportOptions::Saved {
    ReportRecorder recorder;  // no report made under these options reaches the system
    SavedValue values[3];
};

ReportOptions::ReportOptions(const ReportSettings& settings) : saved_(new Saved) {
    private_machine_key().enter();
    HKEY key = open_key();
    for (int i = 0; i < 3; ++i) {
        SavedValue& v = saved_->values[i];
        DWORD size = 0;
        if (RegQueryValueExA(key, kNames[i], nullptr, &v.type, nullptr, &size) == ERROR_SUCCESS) {
            v.present = true;
            v.data.resize(size);
            RegQueryValueExA(key, kNames[i], nullptr, &v.type, v.data.data(), &size);
        }
    }
    RegCloseKey(key);
    set(settings);
}

void ReportOptions::set(const ReportSettings& s) {
    HKEY key = open_key();
    auto number = [&](const char* name, const std::optional<unsigned>& v) {
        if (!v) {
            RegDeleteValueA(key, name);
            return;
        }
        const DWORD d = *v;
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), sizeof d);
    };
    number("NoMessageBox", s.no_message_box);
    number("NoErrorLog", s.no_error_log);
    if (s.error_log_dir)
        RegSetValueExA(key, "ErrorLogDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(s.error_log_dir->c_str()),
                       static_cast<DWORD>(s.error_log_dir->size() + 1));
    else
        RegDeleteValueA(key, "ErrorLogDir");
    RegCloseKey(key);
}

ReportOptions::~ReportOptions() {
    HKEY key = open_key();
    for (int i = 0; i < 3; ++i) {
        const SavedValue& v = saved_->values[i];
        if (v.present)
            RegSetValueExA(key, kNames[i], 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size()));
        else
            RegDeleteValueA(key, kNames[i]);
    }
    RegCloseKey(key);
    private_machine_key().leave();
    delete saved_;
}

// ---- What was shown: the message boxes ----

namespace {
ReportRecorder* g_shown_recorder = nullptr;
}

ShownMessages::ShownMessages() {
    g_shown_recorder = new ReportRecorder;
    (void)g_shown_recorder->take_boxes();
}

ShownMessages::~ShownMessages() {
    if (!taken_) (void)take();
}

std::vector<std::string> ShownMessages::take() {
    std::vector<std::string> shown;
    if (taken_) return shown;
    taken_ = true;
    for (const RecordedBox& b : g_shown_recorder->take_boxes()) shown.push_back(b.text);
    delete g_shown_recorder;
    g_shown_recorder = nullptr;
    return shown;
}

}  // namespace qvtest
