// Runs one test of this test program in a process of its own.
#include "support/windows/child_test.hpp"

#include <windows.h>

namespace qvtest {

namespace {

// Made on the heap for the reader thread, which deletes it. output points into the ChildTest, so
// the thread must end before that object does.
struct Reader {
    HANDLE pipe;
    std::string* output;
};

// Empties the pipe while the child runs; otherwise a child with much output would block on a full
// pipe. The loop ends when the last write handle is closed.
DWORD WINAPI read_all(void* param) {
    auto* r = static_cast<Reader*>(param);
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(r->pipe, buf, sizeof buf, &n, nullptr) && n > 0) r->output->append(buf, n);
    delete r;
    return 0;
}

}  // namespace

ChildTest::ChildTest(const std::string& test, const std::string& input) {
    char self[MAX_PATH + 1];
    const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    // A path that does not fit fills the whole buffer, returning MAX_PATH + 1, and is refused as
    // truncated.
    if (n == 0 || n > MAX_PATH) return;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr;
    if (!CreatePipe(&in_read, &in_write, &inherit, 0)) return;
    if (!CreatePipe(&out_read, &out_write, &inherit, 0)) {
        CloseHandle(in_read);
        CloseHandle(in_write);
        return;
    }
    // Only the child's ends are inherited.
    SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    // The tests run this way may carry the DISABLED_ prefix, which the filter alone would not run.
    std::string line = "\"" + std::string(self) + "\" --gtest_filter=" + test + " --gtest_also_run_disabled_tests";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in_read;
    si.hStdOutput = out_write;
    si.hStdError = out_write;
    PROCESS_INFORMATION pi{};
    // The null environment gives the child a copy of this process's variables as they are now, so
    // a caller sets them before construction and may remove them right after.
    const BOOL ok = CreateProcessA(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // With out_write still open here, the reader would never see the end of the output and wait()
    // would hang.
    CloseHandle(in_read);
    CloseHandle(out_write);
    if (!ok) {
        CloseHandle(in_write);
        CloseHandle(out_read);
        return;
    }
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    out_ = out_read;
    // Started before the input is written, so a child that answers while it reads cannot leave
    // both processes blocked on full pipes.
    reader_ = CreateThread(nullptr, 0, read_all, new Reader{out_read, &output_}, 0, nullptr);
    DWORD written = 0;
    if (!input.empty()) WriteFile(in_write, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    CloseHandle(in_write);  // the end of the child's input
}

// Only the first call waits; later ones return the stored status. A child that outlasts ms is
// killed, and status_ then keeps the value it had.
int ChildTest::wait(unsigned ms) {
    if (waited_ || !process_) return status_;
    waited_ = true;
    if (WaitForSingleObject(process_, ms) != WAIT_OBJECT_0) {
        TerminateProcess(process_, 255);
        WaitForSingleObject(process_, INFINITE);
    } else {
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        status_ = static_cast<int>(code);
    }
    // The output is complete once the child (and everything that shared its
    // pipe) has gone.
    WaitForSingleObject(reader_, INFINITE);
    return status_;
}

ChildTest::~ChildTest() {
    if (!process_) return;
    // A child still running is killed at once. wait also joins the reader, which must not append
    // to output_ after it is destroyed.
    if (!waited_) wait(0);
    CloseHandle(reader_);
    CloseHandle(out_);
    CloseHandle(process_);
}

// Call after wait(), since the reader appends to output_ without a lock. Returns the lines, with
// their line ends, from the first matching header up to the next header.
std::string ChildTest::section(const std::string& name) const {
    std::string text;
    bool inside = false;
    for (std::size_t at = 0; at < output_.size();) {
        std::size_t end = output_.find('\n', at);
        end = end == std::string::npos ? output_.size() : end + 1;
        const std::string line = output_.substr(at, end - at);
        at = end;
        if (line.rfind("@@ ", 0) == 0) {
            if (inside) break;
            const std::size_t n = line.find_last_not_of("\r\n");
            // n is the index of the last character before the line end, and the name starts at 3,
            // so its length is n - 2: for "@@ rest", 6 - 2 = 4.
            inside = line.substr(3, n == std::string::npos ? 0 : n - 2) == name;
            continue;
        }
        if (inside) text += line;
    }
    return text;
}

}  // namespace qvtest
