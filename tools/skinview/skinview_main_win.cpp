// skinview: opens a skin layout file ("Skins\Main.ini" and the others) in the skinned dialog framework
// and places an image button for every key of its [BUTTONINFO] section, so a skin can be looked at
// (and photographed) without the program's windows.
//
//   skinview <layout.ini> [--look normal|hover|pressed|disabled] [--frames] [--images <prefix>]
//            [--shot <picture.bmp>]
//
// --look shows every button in one look; --frames draws each placed rectangle as a coloured frame over
// the background; --images names the button pictures "<prefix>normal.jpg", "<prefix>over.jpg",
// "<prefix>down.jpg" and "<prefix>disable.jpg" in the skin folder (by default from the layout file's
// name: Main.ini -> "main_", Composite.ini -> "key_", Profile.ini -> "Profile_", UpdateDlg.ini ->
// "update_"); --shot writes what the window paints (pixels outside its outline white) to a 24-bit BMP
// and ends. Without --shot the window stays open: drag it anywhere, Escape or a right click closes it.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/library_search.h"
#include "skin/base_dialog_win.h"
#include "skin/placement_win.h"
#include "skin/png_button_win.h"
#include "skin/skin_image_win.h"

namespace {

// Posted from OnInitDialog so that the shot is handled by the message loop after initialisation
// has returned.
constexpr UINT kMsgShot = WM_APP + 1;
// Ids go up by one for each key tried, including keys whose button could not be created, and
// FrameColour picks a colour from them.
constexpr int kFirstButtonId = 3000;

struct Options {
    std::wstring layout;
    std::wstring imagePrefix;
    std::wstring shot;
    // 0 to 3 index the look names normal, hover, pressed, disabled and images_ in that order.
    int look = -1;  // every look as the skin gives it
    bool frames = false;
};

std::wstring ToWindowsPath(std::wstring path) {
    // E.g. "/tmp/Main.ini" becomes "Z:\tmp\Main.ini" before it is made absolute.
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;  // a host path under Wine
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    wchar_t full[MAX_PATH * 2];
    const DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(std::size(full)), full, nullptr);
    // GetFullPathNameW returns 0 on failure and the needed size when the buffer is too small; in
    // both cases the converted path is kept as it is.
    return n > 0 && n < std::size(full) ? std::wstring(full, n) : path;
}

std::wstring DefaultPrefix(const std::wstring& layout) {
    const size_t slash = layout.find_last_of(L"\\/");
    // Only the name after the last slash or backslash is compared, ignoring case, so
    // "C:\Skins\profile.ini" gives "Profile_"; unknown names get "main_".
    const std::wstring name = layout.substr(slash == std::wstring::npos ? 0 : slash + 1);
    const struct {
        const wchar_t* file;
        const wchar_t* prefix;
    } kKnown[] = {
        {L"Main.ini", L"main_"},
        {L"Composite.ini", L"key_"},
        {L"Profile.ini", L"Profile_"},
        {L"UpdateDlg.ini", L"update_"},
    };
    for (const auto& k : kKnown)
        if (_wcsicmp(name.c_str(), k.file) == 0) return k.prefix;
    return L"main_";
}

std::vector<std::wstring> KeysOf(const CIniFile& layout, const wchar_t* section) {
    std::vector<wchar_t> buffer(1 << 16);
    // A null key name makes the call list every key name of the section as NUL-terminated strings,
    // one after another.
    const DWORD n = GetPrivateProfileStringW(section, nullptr, L"", buffer.data(), static_cast<DWORD>(buffer.size()),
                                             layout.Path().c_str());
    std::vector<std::wstring> keys;
    // Each step skips one name and its terminator; the loop stops at the returned length or at an
    // empty name.
    for (DWORD at = 0; at < n && buffer[at];) {
        keys.emplace_back(&buffer[at]);
        at += static_cast<DWORD>(keys.back().size()) + 1;
    }
    return keys;
}

bool WriteBmp24(const std::wstring& path, HBITMAP bitmap, int w, int h) {
    // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
    const int rowBytes = (w * 3 + 3) & ~3;
    std::vector<BYTE> pixels(static_cast<size_t>(rowBytes) * static_cast<size_t>(h));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;  // bottom-up, as the file stores it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    // GetDIBits converts the bitmap to 24 bits per pixel into the buffer; fewer lines than h fails
    // before any file is created.
    const int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(h), pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (lines != h) return false;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // Pixels follow the two headers directly, because a 24-bit image has no colour table.
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    info.bmiHeader.biSizeImage = static_cast<DWORD>(pixels.size());
    // CREATE_ALWAYS replaces an existing picture.
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Each write is tried only if the ones before it succeeded, and the handle is closed in every
    // case.
    bool ok = WriteFile(out, &file, sizeof(file), &written, nullptr) != FALSE;
    ok = ok && WriteFile(out, &info.bmiHeader, sizeof(info.bmiHeader), &written, nullptr) != FALSE;
    ok = ok && WriteFile(out, pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr) != FALSE;
    CloseHandle(out);
    return ok;
}

// options_ is a reference, so the Options passed in must outlive the dialog; in wmain both live in
// the same scope.
class SkinViewDialog : public CBaseDialog {
public:
    SkinViewDialog(const Options& options, std::wstring skinDirectory)
        : CBaseDialog(0, nullptr, options.layout, std::move(skinDirectory)), options_(options) {}
    // Set only by the shot; a window closed by hand leaves 0.
    int exitCode = 0;

protected:
    BOOL OnInitDialog() override {
        CBaseDialog::OnInitDialog();
        const std::wstring prefix = options_.imagePrefix.empty() ? DefaultPrefix(options_.layout) : options_.imagePrefix;
        const wchar_t* lookNames[4] = {L"normal.jpg", L"over.jpg", L"down.jpg", L"disable.jpg"};
        // Pictures are looked up in the skin folder as prefix plus look name, e.g.
        // "main_over.jpg".
        for (int i = 0; i < 4; ++i)
            kv::skin::RenderImageToSurface(images_[i], kv::skin::LoadSkinImageFile(Join(prefix + lookNames[i])), m_hWnd);
        kv::skin::RenderImageToSurface(arrow_, kv::skin::LoadSkinImageFile(Join(L"Arrow.jpg")), m_hWnd);

        // The fifth look reuses the hover picture.
        SkinLooks looks{&images_[0], &images_[1], &images_[2], &images_[3], &images_[1]};
        // With --look every state shows that one picture.
        if (options_.look >= 0) looks.fill(&images_[options_.look]);
        int id = kFirstButtonId;
        // Buttons are created in the order the section lists its keys.
        for (const std::wstring& key : KeysOf(Layout(), L"BUTTONINFO")) {
            auto button = std::make_unique<CPngButton>();
            if (!button->Create(m_hWnd, id++, L"", RECT{0, 0, 1, 1})) continue;
            // The two arrow keys are placed from a second section relative to an origin key and
            // drawn with Arrow.jpg instead of the four looks.
            if (key == L"LEFT_ARROW" || key == L"RIGHT_ARROW") {
                const std::wstring origin = key == L"LEFT_ARROW" ? L"DOWN_ARROW_LEFT1" : L"DOWN_ARROW_RIGHT1";
                kv::skin::PlaceArrow(*button, Layout(), L"BUTTONINFO", key.c_str(), L"BUTTONINFO2", origin.c_str(),
                                     &arrow_);
            } else {
                kv::skin::PlaceButton(*button, Layout(), L"BUTTONINFO", key.c_str(), looks);
            }
            button->SetTooltip(key.c_str(), true);
            // id has already moved past this button's own id here; the colours still cycle one per
            // button.
            if (options_.frames) button->SetFrame(FrameColour(id), true);
            buttons_.push_back(std::move(button));
        }
        std::printf("%zu controls placed from %ls\n", buttons_.size(), options_.layout.c_str());
        if (!options_.shot.empty()) PostMessageW(m_hWnd, kMsgShot, 0, 0);
        return TRUE;
    }

    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case kMsgShot:
                // 0 when the picture was written and 1 otherwise; the dialog closes either way.
                exitCode = TakeShot() ? 0 : 1;
                EndDialog(IDOK);
                return TRUE;
            case WM_RBUTTONUP:
                EndDialog(IDCANCEL);
                return TRUE;
            default:
                return CBaseDialog::DialogProc(message, wParam, lParam);
        }
    }

private:
    std::wstring Join(const std::wstring& name) const {
        const std::wstring& dir = SkinDirectory();
        // A backslash is added only when the folder does not already end in one; an empty folder
        // leaves the name relative.
        return dir.empty() || dir.back() == L'\\' ? dir + name : dir + L"\\" + name;
    }

    static COLORREF FrameColour(int id) {
        static const COLORREF kColours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 160, 255), RGB(255, 255, 0),
                                            RGB(255, 0, 255), RGB(0, 255, 255)};
        // Six colours cycle by id: 3000 % 6 = 0 gives red, 3001 gives green.
        return kColours[static_cast<size_t>(id) % std::size(kColours)];
    }

    // Paints the window and its controls into a bitmap through their print handlers.
    bool TakeShot() {
        RECT client;
        GetClientRect(m_hWnd, &client);
        // The client rectangle starts at 0,0, so its right and bottom are the width and height.
        const int w = client.right, h = client.bottom;
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // Made compatible with the screen rather than the memory DC, which would give a monochrome
        // bitmap.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // The dialog paints its own client area first, and the children are painted over it.
        SendMessageW(m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        // Children are walked in z-order, and hidden ones are skipped.
        for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (!(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE)) continue;
            RECT rc;
            GetWindowRect(child, &rc);
            MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
            POINT was;
            // Moving the viewport origin lets each child paint at its own 0,0 onto its place; the
            // clip region is in device units, so it uses the mapped rectangle unshifted.
            SetViewportOrgEx(dc, rc.left, rc.top, &was);
            HRGN clip = CreateRectRgn(rc.left, rc.top, rc.right, rc.bottom);
            SelectClipRgn(dc, clip);
            SendMessageW(child, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
            SelectClipRgn(dc, nullptr);
            DeleteObject(clip);
            // Restored so the next child starts from the dialog's own origin.
            SetViewportOrgEx(dc, was.x, was.y, nullptr);
        }
        HRGN outline = CreateRectRgn(0, 0, 0, 0);
        // A window without a region gives ERROR, and the bitmap is then kept whole; otherwise
        // everything outside the outline is filled white.
        if (GetWindowRgn(m_hWnd, outline) != ERROR) {
            HRGN outside = CreateRectRgn(0, 0, w, h);
            CombineRgn(outside, outside, outline, RGN_DIFF);
            FillRgn(dc, outside, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            DeleteObject(outside);
        }
        DeleteObject(outline);
        // The bitmap is deselected before GetDIBits reads it in WriteBmp24, because GetDIBits
        // needs a bitmap that is not selected into a DC.
        SelectObject(dc, old);
        DeleteDC(dc);
        const bool ok = WriteBmp24(options_.shot, bitmap, w, h);
        DeleteObject(bitmap);
        std::printf("%ls: %d x %d pixels at %d dpi%s\n", options_.shot.c_str(), w, h, Dpi(), ok ? "" : " (not written)");
        return ok;
    }

    const Options& options_;
    kv::skin::SkinSurface images_[4];
    kv::skin::SkinSurface arrow_;
    std::vector<std::unique_ptr<CPngButton>> buttons_;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: skinview <layout.ini> [--look normal|hover|pressed|disabled] [--frames]\n"
                 "                [--images <prefix>] [--shot <picture.bmp>]\n");
    // Exit code 2 marks a usage error, apart from the 1 used for runtime failures.
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    kv::RestrictLibrarySearch();
    // Like the program: aware of each monitor's density (per monitor, version 2).
    using SetAwarenessFn = BOOL(WINAPI*)(HANDLE);
    // The function is looked up at run time; when user32 does not have it, the call is skipped and
    // the process keeps its default awareness.
    if (auto setAwareness = reinterpret_cast<SetAwarenessFn>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext"))))
        setAwareness(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)));

    Options options;
    // An option at the end without its value, a second file name or an unknown look falls through
    // to the usage text.
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--frames") {
            options.frames = true;
        } else if (arg == L"--look" && i + 1 < argc) {
            const std::wstring look = argv[++i];
            const wchar_t* names[4] = {L"normal", L"hover", L"pressed", L"disabled"};
            for (int k = 0; k < 4; ++k)
                if (look == names[k]) options.look = k;
            if (options.look < 0) return Usage();
        } else if (arg == L"--images" && i + 1 < argc) {
            options.imagePrefix = argv[++i];
        } else if (arg == L"--shot" && i + 1 < argc) {
            options.shot = ToWindowsPath(argv[++i]);
        } else if (!arg.empty() && arg[0] != L'-' && options.layout.empty()) {
            options.layout = ToWindowsPath(arg);
        } else {
            return Usage();
        }
    }
    if (options.layout.empty()) return Usage();
    if (GetFileAttributesW(options.layout.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::fprintf(stderr, "skinview: no layout file %ls\n", options.layout.c_str());
        return 1;
    }
    // ToWindowsPath has turned every slash into a backslash; with no backslash at all, npos + 1 is
    // 0 and the skin folder is empty.
    const size_t slash = options.layout.find_last_of(L'\\');
    SkinViewDialog dialog(options, options.layout.substr(0, slash + 1));
    // A missing background ends the process inside the dialog with code 0, as in the program.
    if (dialog.DoModal() == -1) {
        std::fprintf(stderr, "skinview: the dialog could not be created\n");
        return 1;
    }
    return dialog.exitCode;
}
