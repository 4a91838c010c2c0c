// The lighting preview's whole 50 ms step on the real skinned keyboard picture (115 image buttons repainting
// their frames), and the CPU the window's thread uses while the panel is closed and the window hidden.
// Windows build, run under Wine on a display. Prints figures; never fails.
#include <chrono>
#include <cstdio>
#include <vector>

#include "lighting/lighting_preview.h"
#include <windows.h>

#include <map>
#include <memory>

#include "keys/key_catalogue.h"
#include "skin/base_dialog_win.h"
#include "skin/placement_win.h"
#include "skin/png_button_win.h"
#include "skin/skin_image_win.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The keyboard picture of the main window's skin: 105 keys, nine G-keys and Fn as image buttons.
class Picture : public CBaseDialog {
public:
    // Passes the skin's layout file Main.ini and the Skins folder, both taken from the program's
    // directory, so the picture uses the same skin files wherever the bench is started from.
    Picture() : CBaseDialog(0, nullptr, kv::skin::ProgramDirectory() + L"Skins\\Main.ini", kv::skin::ProgramDirectory() + L"Skins\\") {}
    // One button per picture key, then one per G-button, in creation order, so index k here
    // matches preview cell k in WindowSteps.
    std::vector<std::unique_ptr<CPngButton>> buttons;

protected:
    // Renders the normal skin image into normal_ once, then creates each button and places it by
    // its named entry in the BUTTONINFO section, using that one surface for all five looks.
    BOOL OnInitDialog() override {
        CBaseDialog::OnInitDialog();
        kv::skin::RenderImageToSurface(normal_, kv::skin::LoadSkinImage(L"Skins\\main_normal.jpg"), m_hWnd);
        // Indices below kPictureKeyCount are keys; the rest are G-buttons, named from 1, so i ==
        // kPictureKeyCount gives FUNC_G1.
        for (int i = 0; i < kv::kPictureKeyCount + kv::kGButtonCount; ++i) {
            const bool key = i < kv::kPictureKeyCount;
            const int id = key ? kv::ControlOfPictureKey(i) : kv::ControlOfGButton(i - kv::kPictureKeyCount);
            wchar_t name[16];
            if (key)
                swprintf(name, 16, L"KEY_%03X", kv::KeyIndexOf(kv::PictureKeyCode(i)));
            else
                swprintf(name, 16, L"FUNC_G%d", i - kv::kPictureKeyCount + 1);
            auto b = std::make_unique<CPngButton>();
            (void)b->Create(m_hWnd, id, L"", RECT{1, 1, 2, 2});
            kv::skin::PlaceButton(*b, Layout(), L"BUTTONINFO", name, {&normal_, &normal_, &normal_, &normal_, &normal_});
            buttons.push_back(std::move(b));
        }
        return TRUE;
    }

private:
    kv::skin::SkinSurface normal_;
};

// FILETIME counts 100 ns units, so dividing by 10000 gives milliseconds: 25,000,000 units is 2500
// ms.
double ThreadCpuMs() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ms = [](FILETIME f) { return (static_cast<double>(f.dwHighDateTime) * 4294967296.0 + f.dwLowDateTime) / 10000.0; };
    return ms(kernel) + ms(user);
}

void WindowSteps() {
    Picture picture;
    if (!picture.Create()) {
        std::printf("no window (no display?)\n");
        return;
    }
    ShowWindow(picture.GetSafeHwnd(), SW_SHOW);
    std::vector<kv::PreviewCell> cells = kv::LightingPreview::LedGridCells();
    // The preview's cell list is cut or padded to the button count so that each button has a cell.
    cells.resize(picture.buttons.size());
    kv::LightingPreview preview(cells);
    std::vector<uint32_t> colours;
    // Starting at CLR_INVALID makes the first step repaint every key. The vector lives across all
    // effects and both modes, so a key is repainted only when its colour differs from the one last
    // set.
    std::vector<COLORREF> shown(picture.buttons.size(), CLR_INVALID);
    // The first pass repaints each key as its frame is set. The second turns redraw off while
    // setting the frame, then invalidates the key, and one RedrawWindow per step paints all
    // invalid keys together.
    for (const bool batched : {false, true}) {
    std::printf("whole preview step on the keyboard picture (repaint of the keys whose colour changed), %s:\n",
                batched ? "frames set quietly, one repaint of the picture" : "each key repainted at once");
    for (int effect : {1, 4, 5, 10, 13, 18}) {
        preview.Reset();
        constexpr int kSteps = 40;
        // Wall time and thread CPU over the 40 steps are divided by kSteps: 80 ms in total gives 2
        // ms per step.
        const double cpu0 = ThreadCpuMs();
        const auto start = Clock::now();
        int repainted = 0;
        for (int i = 0; i < kSteps; ++i) {
            (void)preview.Step({effect, true, 0x00FF80, 255}, colours);
            for (std::size_t k = 0; k < picture.buttons.size(); ++k) {
                if (shown[k] == colours[k]) continue;
                shown[k] = colours[k];
                HWND b = picture.buttons[k]->GetSafeHwnd();
                if (batched) SendMessageW(b, WM_SETREDRAW, FALSE, 0);
                picture.buttons[k]->SetFrame(colours[k], true);
                if (batched) {
                    SendMessageW(b, WM_SETREDRAW, TRUE, 0);
                    InvalidateRect(b, nullptr, FALSE);
                }
                ++repainted;
            }
            if (batched) RedrawWindow(picture.GetSafeHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        }
        std::printf("  effect %2d  %7.2f ms per step (wall), %7.2f ms CPU, %5.1f keys repainted per step\n", effect,
                    Micros(Clock::now() - start) / 1000.0 / kSteps, (ThreadCpuMs() - cpu0) / kSteps,
                    static_cast<double>(repainted) / kSteps);
    }
    }
    // Idle: the panel closed, nothing runs; the window's thread only waits for messages for ten seconds.
    ShowWindow(picture.GetSafeHwnd(), SW_HIDE);
    // MsgWaitForMultipleObjects with no handles wakes only for queued input. The timeout is
    // recomputed from the time left, so the loop ends after 10 s; wakeUps counts dispatched
    // messages, not wakes.
    const double cpu0 = ThreadCpuMs();
    const auto end = Clock::now() + std::chrono::seconds(10);
    int wakeUps = 0;
    while (Clock::now() < end) {
        const DWORD left = static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, left, QS_ALLINPUT) == WAIT_OBJECT_0) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ++wakeUps;
                DispatchMessageW(&msg);
            }
        }
    }
    std::printf("idle with the panel closed: %.2f ms CPU in 10 s on the window's thread, %d messages\n",
                ThreadCpuMs() - cpu0, wakeUps);
}

}  // namespace

int main() {
    // Set before any window is created, so the picture is laid out at physical pixel sizes.
    SetProcessDPIAware();
    WindowSteps();
    return 0;
}
