// OK-to-closed time of the key assignment dialog with a full working data set: 100 macros of 2000
// actions each. Each round opens the dialog on a key, clicks OK as soon as it is shown, and measures
// from the click until the window has hidden (what the user sees) and until the dialog has ended with
// the choice stored (the modal call returns). The window is built ahead, as the main window does.
// Under Wine: `wine key_dialog_close_win_bench.exe [rounds]`.
//
// Under Xvfb no window manager runs, and Wine then waits up to 2 s for one to confirm that an active
// window was withdrawn before ShowWindow(SW_HIDE) returns; Windows has no such wait, nor has Wine under a
// window manager. For the program's own figure, run it in a prefix whose
// HKCU\Software\Wine\X11 Driver "Managed" is "N" (scripts/proof/p5_key_dialog.sh does).
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/assignment_table.h"
#include "data/macro_record.h"
#include "data/profile_data.h"
#include "keys/key_dialog_win.h"
#include "skin/language.h"
#include "skin/png_button_win.h"
#include "ui/device_link_win.h"

using namespace kv;

namespace {

constexpr UINT kButtonA = 1058;
constexpr int kKeyA = 0x01E;

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class BenchHost : public KeyDialogHost {
public:
    BenchHost() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KvBenchHost";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"KvBenchHost", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        (void)key_.Create(window_, static_cast<int>(kButtonA), L"A", RECT{0, 0, 10, 10});
        MoveWindow(window_, 60, 60, 40, 40, FALSE);
        ShowWindow(window_, SW_SHOWNOACTIVATE);
    }
    HWND Window() const override { return window_; }
    CPngButton* KeyButton(UINT id) override { return id == kButtonA ? &key_ : nullptr; }
    void RestoreKeyLook(UINT) override {}
    int Profile() const override { return 0; }
    void RefreshKeyMarks() override {}
    void SetDirty(bool) override {}
    kv::Keyboard& TheKeyboard() override { return kv::ProgramKeyboard(); }
    std::size_t MacroCapacity() const override { return 255 * 128; }

private:
    HWND window_ = nullptr;
    CPngButton key_;
};

void FillData(ProfileData& data) {
    data.content.macros.clear();
    for (uint16_t id = 1; id <= 100; ++id) {
        MacroRecord m = NewMacro(u"Macro" + std::u16string(1, static_cast<char16_t>(u'0' + id % 10)), id);
        m.isNew = 0;
        for (int i = 0; i < 2000; ++i)
            m.actions[static_cast<size_t>(i)] = MacroAction{10u * static_cast<uint32_t>(i % 7),
                                                             static_cast<uint16_t>(0x010 + i % 20), static_cast<uint16_t>(i % 2)};
        m.actionCount = 2000;
        data.content.macros.push_back(m);
    }
}

double Ms(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f) {
    return static_cast<double>(b.QuadPart - a.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 20;
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    BenchHost host;
    ProfileData data;
    FillData(data);
    KeyDialogServices services;
    services.data = &data;
    services.deviceProfile = [] { return 0; };
    services.text = [](const char* key) { return LookupText(key, 0); };
    services.readRecordDelays = [] { return true; };
    services.writeRecordDelays = [](bool) {};
    services.openHelp = [](HWND) {};
    services.openOnScreenKeyboard = [](HWND) {};

    LARGE_INTEGER frequency, clicked{}, hiddenAt{}, closedAt{};
    QueryPerformanceFrequency(&frequency);
    bool hiddenSeen = false;
    services.shown = [&](Kelvane_DlgComposite& d) {
        // The click on OK, as the button sends it.
        QueryPerformanceCounter(&clicked);
        PostMessageW(d.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(d.GetSafeHwnd(), IDOK)));
    };
    services.hidden = [&](Kelvane_DlgComposite& d) {
        QueryPerformanceCounter(&hiddenAt);
        hiddenSeen = !IsWindowVisible(d.GetSafeHwnd());
    };
    auto part = MakeKeyAssignmentDialog(host, services);
    part->Prepare();
    std::vector<double> toHidden[2], toClosed[2];
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 on a key at its default, pass 1 on a key bound to a macro of 2000 actions.
        for (int r = 0; r < rounds; ++r) {
            WriteSlot(data.content.Table(), 0, kKeyA, pass == 0 ? KeySlot{} : KeySlot{ASSIGN_MACRO, 1, 100});
            part->SetTarget(0, kKeyA, kButtonA);
            hiddenSeen = false;
            if (part->RunModal() != IDOK || !hiddenSeen) {
                std::printf("the dialog did not end by OK with its window hidden\n");
                return 1;
            }
            QueryPerformanceCounter(&closedAt);
            toHidden[pass].push_back(Ms(clicked, hiddenAt, frequency));
            toClosed[pass].push_back(Ms(clicked, closedAt, frequency));
        }
    }
    // Besides the prose, one line per figure for scripts that collect them: "figure <name> <value>".
    auto report = [](const char* what, const char* figure, std::vector<double> v) {
        const double first = v.front();
        std::sort(v.begin(), v.end());
        std::printf("%-52s first %7.1f ms   median %7.1f ms   max %7.1f ms   (%zu rounds)\n", what, first, v[v.size() / 2],
                    v.back(), v.size());
        std::printf("figure %s_median_ms %.1f\nfigure %s_max_ms %.1f\n", figure, v[v.size() / 2], figure, v.back());
    };
    std::printf("key assignment dialog, OK to closed, 100 macros x 2000 actions in the working data\n");
    report("key page: OK to window hidden", "key_hidden", toHidden[0]);
    report("key page: OK to dialog ended, choice stored", "key_closed", toClosed[0]);
    report("2000-action macro: OK to window hidden", "macro_hidden", toHidden[1]);
    report("2000-action macro: OK to dialog ended, choice stored", "macro_closed", toClosed[1]);
    return 0;
}
