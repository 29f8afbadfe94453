// Where fatal reports go on Windows: the event log (source "quelvorlib"), the
// error log in text mode, and a message box.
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

// "t": text mode whatever the program's default, so that each '\n' reaches the
// file as CR LF.
std::FILE* log_open_append(const char* path) { return std::fopen(path, "at"); }

void message_box(const char* message) {
    // Modal, no owner window; waits until the person dismisses it.
    g_calls.message_box(nullptr, message, "quelvorlib", MB_OK | MB_ICONERROR);
}

}  // namespace quelvor::platform
