// Where fatal reports go on Windows: the event log (source "quelvorlib"), the
// error log in text mode, and a message box.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>

#include "platform/platform.hpp"
#include "platform/windows/report_calls.hpp"

namespace quelvor::platform {

namespace {

ReportCalls g_calls = {RegisterEventSourceA, ReportEventA, DeregisterEventSource, MessageBoxA};

}  // namespace

const ReportCalls& report_calls() { return g_calls; }

ReportCalls report_calls_replace_for_tests(const ReportCalls& calls) {
    const ReportCalls old = g_calls;
    g_calls = calls;
    return old;
}

void event_log(std::uint32_t event_code, const char* message) {
    // One error event on the local computer: category 0, the event code as its
    // identifier, no user, the message as its one insertion string (the
    // message table's text for every code is "%1"), no raw data. The source
    // handle is released after each report.
    HANDLE log = g_calls.register_event_source(nullptr, "quelvorlib");
    if (!log) return;
    LPCSTR texts[1] = {message};
    g_calls.report_event(log, EVENTLOG_ERROR_TYPE, 0, event_code, nullptr, 1, 0, texts, nullptr);
    g_calls.deregister_event_source(log);
}

// The runtime's descriptors rather than a buffered file, which would allocate
// its buffer. _O_TEXT: text mode whatever the program's default, so that each
// '\n' reaches the file as CR LF.
int log_open_append(const char* path) {
    return _open(path, _O_WRONLY | _O_APPEND | _O_CREAT | _O_TEXT | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

bool log_write(int fd, const char* text, std::size_t n) {
    while (n > 0) {
        const unsigned chunk = static_cast<unsigned>(n < 0x10000 ? n : 0x10000);
        const int put = _write(fd, text, chunk);
        if (put <= 0) return false;
        text += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

bool log_close(int fd) { return _close(fd) == 0; }

void message_box(const char* message) {
    // Modal, no owner window; waits until the person dismisses it.
    g_calls.message_box(nullptr, message, "quelvorlib", MB_OK | MB_ICONERROR);
}

}  // namespace quelvor::platform
