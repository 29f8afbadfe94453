// Shows the entropy dialog of quelvorlib.dll for prompt_dialog.sh, which
// types and moves the mouse from outside, and reports what the dialog does,
// one flushed line each:
//   dialog L T R B          the dialog's window on the screen
//   ok L T R B              its OK button
//   template as specified   or "template:" and what differs
//   state POS OK FOCUS BEEPS at every change: the bar's position, whether OK
//                           is enabled and has the focus, the beeps so far
//   result RC HEX ...       what RNG_BytesWithPrompt returned, and the bytes
// With no argument the prompt has the default text and strength 112 (32
// bytes). With "quit" it has a text of its own and strength 128 (16 bytes),
// and a quit message is posted to it once it is shown.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "quelvor.h"

namespace {

void say(const char* format, ...) {
    static std::atomic_flag busy = ATOMIC_FLAG_INIT;
    while (busy.test_and_set()) Sleep(0);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
    busy.clear();
}

// The library's beeps: its import of MessageBeep is pointed at this counter.
std::atomic<int> g_beeps{0};
std::atomic<int> g_beep_type{-1};

BOOL WINAPI counting_beep(UINT type) {
    g_beep_type = static_cast<int>(type);
    ++g_beeps;
    return TRUE;
}

bool count_beeps_of(HMODULE module) {
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), "user32.dll") != 0) continue;
        auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; name->u1.AddressOfData; ++name, ++slot) {
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
            const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), "MessageBeep") != 0) continue;
            DWORD old = 0;
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &old);
            slot->u1.Function = reinterpret_cast<ULONG_PTR>(&counting_beep);
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, old, &old);
            return true;
        }
    }
    return false;
}

struct Found {
    HWND dialog = nullptr;
};

BOOL CALLBACK find_dialog(HWND window, LPARAM param) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char cls[16] = {};
    GetClassNameA(window, cls, sizeof cls);
    if (pid == GetCurrentProcessId() && std::strcmp(cls, "#32770") == 0 && IsWindowVisible(window)) {
        reinterpret_cast<Found*>(param)->dialog = window;
        return FALSE;
    }
    return TRUE;
}

// The dialog template as the library's resources hold it.
struct TemplateItem {
    DWORD style;
    short x, y, cx, cy;
    WORD id;
    std::string cls;  // a class name, or "#" and the number of a predefined class
    std::string text;
};
struct Template {
    DWORD style = 0;
    short cx = 0, cy = 0;
    std::string title, face;
    WORD points = 0;
    std::vector<TemplateItem> items;
};

// A string of WCHARs (as ASCII), or 0xFFFF and a number, written "#number".
std::string name_or_number(const BYTE*& p) {
    const auto* w = reinterpret_cast<const WORD*>(p);
    if (w[0] == 0xFFFF) {
        p += 4;
        return "#" + std::to_string(w[1]);
    }
    std::string s;
    for (; *w; ++w) s += static_cast<char>(*w);
    p = reinterpret_cast<const BYTE*>(w + 1);
    return s;
}

bool read_template(HMODULE module, Template& t) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(101), MAKEINTRESOURCEA(5) /* RT_DIALOG */);
    const BYTE* p = found ? static_cast<const BYTE*>(LockResource(LoadResource(module, found))) : nullptr;
    if (!p) return false;
    const auto* head = reinterpret_cast<const DLGTEMPLATE*>(p);
    t.style = head->style;
    t.cx = head->cx;
    t.cy = head->cy;
    p += 18;  // style, extended style, item count, x, y, cx, cy
    (void)name_or_number(p);  // menu
    (void)name_or_number(p);  // class
    t.title = name_or_number(p);
    if (t.style & DS_SETFONT) {
        t.points = *reinterpret_cast<const WORD*>(p);
        p += 2;
        t.face = name_or_number(p);
    }
    for (WORD i = 0; i < head->cdit; ++i) {
        p += (4 - reinterpret_cast<std::uintptr_t>(p) % 4) % 4;
        const auto* item = reinterpret_cast<const DLGITEMTEMPLATE*>(p);
        TemplateItem it{item->style, item->x, item->y, item->cx, item->cy, item->id, {}, {}};
        p += 18;
        it.cls = name_or_number(p);
        it.text = name_or_number(p);
        p += 2 + *reinterpret_cast<const WORD*>(p);  // creation data
        t.items.push_back(it);
    }
    return true;
}

constexpr const char kDefaultText[] =
    "Please type random characters on your keyboard and/or move your mouse over this dialog until the progress bar "
    "reports 100% and the OK button becomes active.";

// The prompt of a run: its text (null for the default) and options.
struct Prompt {
    const char* text;
    std::int32_t options;
    int strength;
};
constexpr Prompt kDefaultPrompt{nullptr, 0, 112};
constexpr Prompt kOwnPrompt{"Type at random here, please.", 1, 128};

// What differs from the specified dialog: in the template, and in the
// dialog as shown (no title, centred, the text, the range, OK disabled).
std::string template_differences(HWND dialog, const Prompt& prompt) {
    std::string diff;
    auto expect = [&](bool ok, const std::string& what) {
        if (!ok) diff += " " + what + ";";
    };
    Template t;
    if (!read_template(GetModuleHandleA("quelvorlib.dll"), t)) return " no dialog 101 in the library";
    const DWORD frame = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_VISIBLE;
    expect((t.style & frame) == frame && !(t.style & WS_SYSMENU), "dialog style");
    expect(t.cx == 186 && t.cy == 95, "dialog size");
    expect(t.title.empty(), "a title");
    expect(t.points == 8 && t.face == "MS Sans Serif", "font");
    struct Want {
        WORD id;
        const char* cls;  // #130 static, #128 button
        DWORD set, clear;
        short x, y, cx, cy;
        std::string text;
    } const want[] = {
        {1001, "#130", WS_CHILD | WS_VISIBLE | SS_LEFT, SS_TYPEMASK, 5, 5, 175, 32, kDefaultText},
        {1000, "msctls_progress32", WS_CHILD | WS_VISIBLE | PBS_SMOOTH | WS_BORDER, 0, 5, 40, 175, 14, ""},
        {IDOK, "#128", WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_PUSHBUTTON, BS_TYPEMASK, 130, 70, 50, 14, "OK"},
    };
    expect(t.items.size() == 3, "not three controls");
    for (const Want& w : want) {
        const TemplateItem* it = nullptr;
        for (const TemplateItem& i : t.items)
            if (i.id == w.id) it = &i;
        const std::string name = "control " + std::to_string(w.id);
        if (!it) {
            expect(false, name + " missing");
            continue;
        }
        expect(_stricmp(it->cls.c_str(), w.cls) == 0, name + " class " + it->cls);
        expect((it->style & (w.set | w.clear)) == w.set, name + " style");
        expect(it->x == w.x && it->y == w.y && it->cx == w.cx && it->cy == w.cy, name + " layout");
        expect(it->text == w.text, name + " text");
    }

    char title[64] = {};
    GetWindowTextA(dialog, title, sizeof title);
    expect(title[0] == '\0', "a title shown");
    RECT work{}, shown{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(dialog, &shown);
    expect(std::abs((shown.left + shown.right) - (work.left + work.right)) <= 2 &&
               std::abs((shown.top + shown.bottom) - (work.top + work.bottom)) <= 2,
           "not centred");
    char text[512] = {};
    GetDlgItemTextA(dialog, 1001, text, sizeof text);
    expect(std::string(text) == (prompt.text ? prompt.text : kDefaultText), "another text shown");
    PBRANGE range{};
    SendDlgItemMessageA(dialog, 1000, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    expect(range.iLow == 0 && range.iHigh == prompt.strength, "range not 0..strength");
    expect(!IsWindowEnabled(GetDlgItem(dialog, IDOK)), "OK enabled at the start");
    return diff;
}

// Follows the dialog from another thread until it is gone.
// With `quit`, posts a quit message to the prompt's thread once it is shown.
void watch(DWORD prompt_thread, const Prompt& prompt, bool quit, const std::atomic<bool>& returned) {
    Found found;
    for (int i = 0; i < 3000 && !found.dialog && !returned; ++i) {
        EnumWindows(find_dialog, reinterpret_cast<LPARAM>(&found));
        if (!found.dialog) Sleep(20);
    }
    HWND dialog = found.dialog;
    if (!dialog) {
        say("no dialog\n");
        return;
    }
    HWND ok = GetDlgItem(dialog, IDOK), bar = GetDlgItem(dialog, 1000);
    RECT r{}, o{};
    GetWindowRect(dialog, &r);
    GetWindowRect(ok, &o);
    say("dialog %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    say("ok %ld %ld %ld %ld\n", o.left, o.top, o.right, o.bottom);
    const std::string diff = template_differences(dialog, prompt);
    say(diff.empty() ? "template as specified\n" : "template:%s\n", diff.c_str());
    if (quit) PostThreadMessageA(prompt_thread, WM_QUIT, 7, 0);
    std::string last;
    while (IsWindow(dialog)) {
        DWORD_PTR pos = 0;
        SendMessageTimeoutA(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 1000, &pos);
        GUITHREADINFO gui{};
        gui.cbSize = sizeof gui;
        GetGUIThreadInfo(prompt_thread, &gui);
        char line[96];
        std::snprintf(line, sizeof line, "state %d %d %d %d", static_cast<int>(pos), IsWindowEnabled(ok) ? 1 : 0,
                      gui.hwndFocus == ok ? 1 : 0, g_beeps.load());
        if (IsWindow(dialog) && line != last) {
            say("%s\n", line);
            last = line;
        }
        Sleep(20);
    }
}

}  // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);  // lines end in LF for the driver
    const bool quit = argc > 1 && std::strcmp(argv[1], "quit") == 0;
    const Prompt& prompt = quit ? kOwnPrompt : kDefaultPrompt;
    if (!count_beeps_of(GetModuleHandleA("quelvorlib.dll"))) say("no MessageBeep import to count\n");
    std::atomic<bool> returned{false};
    std::thread watcher(watch, GetCurrentThreadId(), std::cref(prompt), quit, std::cref(returned));
    unsigned char out[32] = {};
    const std::size_t n = quit ? 16 : 32;
    const int rc = RNG_BytesWithPrompt(out, static_cast<std::int32_t>(n), prompt.text, prompt.options);
    returned = true;
    watcher.join();
    std::string hex;
    for (std::size_t i = 0; i < n; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", out[i]);
        hex += two;
    }
    if (quit) {
        // The quit message stays for the program's own loop, and the dialog has gone.
        MSG msg{};
        const bool kept = PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && msg.wParam == 7;
        Found found;
        EnumWindows(find_dialog, reinterpret_cast<LPARAM>(&found));
        say("result %d %s quit %d dialog %d\n", rc, hex.c_str(), kept ? 1 : 0, found.dialog ? 1 : 0);
    } else {
        say("result %d %s beeps %d type %d\n", rc, hex.c_str(), g_beeps.load(), g_beep_type.load());
    }
    return 0;
}
