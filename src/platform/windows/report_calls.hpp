// The system calls behind the fatal report's event-log entry and message box.
// Tests replace them with recorders: the event log is not kept everywhere the
// library runs (Wine has none), and a message box would wait for a person.
#pragma once
#include "platform/windows/win.hpp"

namespace quelvor::platform {

struct ReportCalls {
    HANDLE(WINAPI* register_event_source)(LPCSTR server, LPCSTR source);
    BOOL(WINAPI* report_event)(HANDLE log, WORD type, WORD category, DWORD event_id, PSID user, WORD strings,
                               DWORD data_size, LPCSTR* texts, LPVOID data);
    BOOL(WINAPI* deregister_event_source)(HANDLE log);
    int(WINAPI* message_box)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
};

// The calls in use: the system's, unless a test has replaced them.
const ReportCalls& report_calls();
// Tests only: uses `calls` from now on and returns the ones used before.
ReportCalls report_calls_replace_for_tests(const ReportCalls& calls);

}  // namespace quelvor::platform
