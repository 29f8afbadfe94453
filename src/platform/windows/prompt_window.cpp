// The entropy prompt's window on Windows: dialog 101 of the library's
// resources, with its text, a progress bar and an OK button that is enabled
// once the input reaches full strength. The prompt pumps the calling thread's
// messages itself; its key and mouse messages are the input. There is no
// other form here: a dialog that cannot be created leaves the digest with
// what the prompt took at its start.
#include "platform/platform.hpp"
#include "platform/windows/win.hpp"
#include "prompt_dialog.h"
// After windows.h, whose types it uses.
#include <commctrl.h>

namespace quelvor::platform {

namespace {

// The dialog's user data is the address of the variable that holds its
// handle: OK destroys the dialog and clears it, which ends the message loop.
INT_PTR CALLBACK prompt_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM /*lparam*/) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && LOWORD(wparam) == IDOK && HIWORD(wparam) == BN_CLICKED) {
        auto* handle = reinterpret_cast<HWND*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
        DestroyWindow(dialog);
        if (handle) *handle = nullptr;
        return TRUE;
    }
    return FALSE;
}

// After a counted event the bar shows the estimate; at full strength OK
// becomes active and takes the focus, with the default beep.
void show_progress(HWND dialog, const PromptInput& input) {
    SendDlgItemMessageA(dialog, QV_PROMPT_BAR, PBM_SETPOS, static_cast<WPARAM>(input.progress(input.ctx)), 0);
    if (!input.full(input.ctx)) return;
    HWND ok = GetDlgItem(dialog, IDOK);
    EnableWindow(ok, TRUE);
    SetFocus(ok);
    MessageBeep(MB_OK);
}

}  // namespace

bool prompt_window(const char* text, int range, const PromptInput& input) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    HWND dialog = CreateDialogParamA(module_handle(), MAKEINTRESOURCEA(QV_PROMPT_DIALOG), nullptr, prompt_proc, 0);
    if (!dialog) return true;
    SetWindowLongPtrA(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&dialog));
    SendDlgItemMessageA(dialog, QV_PROMPT_BAR, PBM_SETRANGE, 0, MAKELPARAM(0, range));
    if (text && text[0]) SetDlgItemTextA(dialog, QV_PROMPT_TEXT, text);

    MSG msg{};
    BOOL got = 0;
    while (dialog && (got = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
        const bool gathering = !input.full(input.ctx);
        if (gathering && (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP)) {
            const auto scan_code = static_cast<std::uint32_t>((msg.lParam >> 16) & 0xFF);
            if (input.key(input.ctx, scan_code, msg.message == WM_KEYDOWN, GetTickCount()))
                show_progress(dialog, input);
            continue;  // until full strength no window sees the keys
        }
        if (gathering && msg.message == WM_MOUSEMOVE) {
            // The point as the dialog's own, whichever of its windows took it.
            POINT p{LOWORD(msg.lParam), HIWORD(msg.lParam)};
            ClientToScreen(dialog, &p);
            if (input.mouse(input.ctx, p.x, p.y, GetTickCount())) show_progress(dialog, input);
        }
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    if (dialog) {
        // Message retrieval ended before OK: the prompt ends with what it has.
        // The dialog goes, and a quit message stays for the caller's own loop.
        DestroyWindow(dialog);
        if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
    }
    return true;
}

bool cursor_position(std::int32_t* x, std::int32_t* y) {
    POINT p{};
    if (!GetCursorPos(&p)) {
        *x = *y = 0;
        return false;
    }
    *x = p.x;
    *y = p.y;
    return true;
}

}  // namespace quelvor::platform
