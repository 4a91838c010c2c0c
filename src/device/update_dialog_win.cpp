// Runs on the main window's thread.
#include "device/update_dialog_win.h"

#include <commctrl.h>

#include <initializer_list>
#include <shellapi.h>

#include "core/program_paths.h"
#include "device/commands.h"
#include "device/update_dialog_ids.h"
#include "skin/base_dialog_win.h"
#include "skin/dialog_placement_win.h"
#include "skin/placement_win.h"
#include "skin/png_button_win.h"
#include "skin/skin_image_win.h"
#include "widgets/skin_combo_win.h"
#include "widgets/skin_label_win.h"

namespace kv {

namespace {

// The updater launch used when none is passed in: the boot request goes to the program's keyboard
// and the updater is started through the Windows shell, over the owner window.
class ShellUpdaterLaunch final : public UpdaterLaunch {
public:
    // Keeps a reference to the keyboard, so the keyboard must outlive this object.
    ShellUpdaterLaunch(HWND owner, Keyboard& keyboard) : owner_(owner), keyboard_(keyboard) {}
    // True only for a path that exists and is not a folder; a missing path gives
    // INVALID_FILE_ATTRIBUTES.
    bool IsFile(const std::filesystem::path& path) override {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }
    int EnterBootMode() override { return keyboard_.EnterBootMode(); }
    bool StartUpdater(const std::filesystem::path& path) override {
        // ShellExecuteW reports success with a value above 32; 32 or less is an error code.
        const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(owner_, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        return result > 32;
    }

private:
    HWND owner_;
    Keyboard& keyboard_;
};

// The two button pictures are decoded once for the whole run.
const kv::skin::SkinImage& UpdatePicture(int which) {
    // Function-local statics are built on the first call, so both files are read once, whichever
    // picture is asked for first.
    static const kv::skin::SkinImage normal = kv::skin::LoadSkinImage(L"Skins\\update_normal.jpg");
    static const kv::skin::SkinImage over = kv::skin::LoadSkinImage(L"Skins\\update_over.jpg");
    return which == 0 ? normal : over;
}

// The file menu's item that opens this dialog takes its text from the language file whenever the menu
// opens (the window owning the menu receives WM_INITMENUPOPUP before it shows).
LRESULT CALLBACK MenuTextSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_INITMENUPOPUP) {
        // The default handling runs first, and the text is set afterwards, so the host's own menu
        // handling cannot overwrite it.
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        HMENU popup = reinterpret_cast<HMENU>(wParam);
        // GetMenuState returns -1 when the item is not in this popup, so only the menu that holds
        // the item is changed.
        if (GetMenuState(popup, ID_MENU_UPDATE, MF_BYCOMMAND) != static_cast<UINT>(-1))
            ModifyMenuW(popup, ID_MENU_UPDATE, MF_BYCOMMAND | MF_STRING, ID_MENU_UPDATE, Text("MENU_UPDATE").c_str());
        return result;
    }
    // The subclass is removed as the window is destroyed, because afterwards there is no window to
    // route messages through.
    if (message == WM_NCDESTROY) RemoveWindowSubclass(window, MenuTextSubclass, 0);
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

class UpdateDialogWindow final : public CBaseDialog {
public:
    // shell_ is declared before launch_, so it is already built when launch_ is bound to it. A
    // caller's launch object must outlive the dialog.
    UpdateDialogWindow(UpdateDialogHost& host, UserDialogs& dialogs, UpdaterLaunch* launch)
        : CBaseDialog(IDD_UPDATE_DIALOG, host.Window(), GetProgramPaths().updateSkin, GetProgramPaths().skinFolder),
          host_(host),
          dialogs_(dialogs),
          shell_(host.Window(), host.TheKeyboard()),
          launch_(launch != nullptr ? *launch : shell_) {}
    void Close() {
        if (m_hWnd) EndDialog(IDCANCEL);
    }
    HWND Handle() const { return m_hWnd; }

protected:
    BOOL OnInitDialog() override {
        CBaseDialog::OnInitDialog();
        // Both pictures are checked before either is rendered, because every skinned button is
        // drawn from them.
        if (UpdatePicture(0).Empty() || UpdatePicture(1).Empty()) ExitProcess(0);  // the skin is incomplete
        kv::skin::RenderImageToSurface(normal_, UpdatePicture(0), m_hWnd);
        kv::skin::RenderImageToSurface(over_, UpdatePicture(1), m_hWnd);
        const SkinLooks looks{&normal_, &over_, &over_, &normal_, &normal_};
        const kv::skin::TextButton buttons[] = {
            {update_, IDC_UPDATE_BUTTON, L"CONTROL_UPButton"},
            {cancel_, IDC_UPDATE_CANCEL, L"CONTROL_CUPButton"},
            {open_, IDC_UPDATE_OPEN, L"CONTROL_OPENButton"},
            {backup_, IDC_UPDATE_BACKUP, L"CONTROL_BACKUPButton"},
        };
        kv::skin::PlaceTextButtons(m_hWnd, Layout(), buttons, looks);
        (void)title_.Attach(GetDlgItem(m_hWnd, IDC_UPDATE_TITLE));
        title_.SetFont(L"Arial Unicode MS", 12, true);
        title_.SetAlign(kv::widgets::CSkinLabel::Align::LeftSingle);
        (void)prompt_.Attach(GetDlgItem(m_hWnd, IDC_UPDATE_STATIC));
        prompt_.SetAlign(kv::widgets::CSkinLabel::Align::LeftSingle);
        (void)note_.Attach(GetDlgItem(m_hWnd, IDC_UPDATE_NOTE));
        // Only the note gets its own colour; the title and the prompt keep the label's default
        // colour.
        note_.SetColour(kv::widgets::Rgb(0xFF, 0xB8, 0x6E));
        (void)path_.Replace(GetDlgItem(m_hWnd, IDC_UPDATE_PATH), true);
        kv::skin::PlaceControl(title_.GetSafeHwnd(), Layout(), L"BUTTONINFO", L"CONTROL_UPTitle");
        kv::skin::PlaceControl(prompt_.GetSafeHwnd(), Layout(), L"BUTTONINFO", L"CONTROL_UPStatic");
        kv::skin::PlaceControl(note_.GetSafeHwnd(), Layout(), L"BUTTONINFO", L"CONTROL_UPNote");
        kv::skin::PlaceControl(path_.GetSafeHwnd(), Layout(), L"BUTTONINFO", L"CONTROL_UPCombox");
        // The path is shown before the texts are applied, so the face chosen in ApplyLanguageTexts
        // also covers the path field.
        ShowPath();
        ApplyLanguageTexts();
        kv::skin::PlaceOverOwner(m_hWnd);
        SetFocus(update_.GetSafeHwnd());  // not the path field, whose text would open selected
        // FALSE tells Windows that focus was set here and must not be moved to the first control.
        return FALSE;
    }

    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_COMMAND:
                if (HIWORD(wParam) == BN_CLICKED) {
                    switch (LOWORD(wParam)) {
                        case IDC_UPDATE_OPEN: Choose(); return TRUE;
                        case IDC_UPDATE_BUTTON: Update(); return TRUE;
                        case IDC_UPDATE_CANCEL: CancelUpdate(); return TRUE;
                        case IDC_UPDATE_BACKUP: Backup(); return TRUE;
                        default: break;
                    }
                }
                break;
            default:
                break;
        }
        return CBaseDialog::DialogProc(message, wParam, lParam);
    }

    void OnOK() override {}  // Enter in the path field does not end the dialog
    // Escape and the close box clear the chosen updater, the same as the cancel button.
    void OnCancel() override { CancelUpdate(); }
    void OnLanguageChanged(int) override { ApplyLanguageTexts(); }

private:
    // Runs at start and on every language change, so the window title, the control texts and the
    // face always follow the shown language.
    void ApplyLanguageTexts() {
        SetWindowTextW(m_hWnd, Text("UPDATE_TITLE").c_str());
        const struct {
            int id;
            const char* key;
        } texts[] = {
            {IDC_UPDATE_TITLE, "UPDATE_TITLE"},   {IDC_UPDATE_STATIC, "UPDATE_STATIC"}, {IDC_UPDATE_NOTE, "UPDATE_NOTE"},
            {IDC_UPDATE_OPEN, "UPDATE_OPEN"},     {IDC_UPDATE_BUTTON, "UPDATE_BUTTON"}, {IDC_UPDATE_CANCEL, "UPDATE_CANCEL"},
            {IDC_UPDATE_BACKUP, "UPDATE_BACKUP"},
        };
        for (const auto& t : texts) SetDlgItemTextW(m_hWnd, t.id, Text(t.key).c_str());
        // The widgets' face, or one that has the language's characters where that face is missing.
        const std::wstring sample = Text("UPDATE_TITLE");
        HDC dc = GetDC(m_hWnd);
        const std::wstring face =
            CPngButton::FaceForText(dc, kv::widgets::kWidgetFontFace, sample.c_str(), static_cast<int>(sample.size()));
        ReleaseDC(m_hWnd, dc);
        // Only the labels and the path field take the face; the buttons are not given it here.
        for (kv::widgets::CWidget* widget : std::initializer_list<kv::widgets::CWidget*>{&title_, &prompt_, &note_, &path_}) widget->SetFace(face);
        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

    // The remembered path is added to the list once; an empty path is never added, and the field
    // is then emptied.
    void ShowPath() {
        const std::wstring path = UpdaterPath().wstring();
        bool listed = path.empty();
        for (int i = 0; i < path_.Count() && !listed; ++i) listed = path_.ItemText(i) == path;
        if (!listed) path_.AddItem(path);
        path_.SetText(path);
    }

    // What the path field holds is the updater: a chosen file, or a path the user typed.
    void TakePathFromField() { UpdaterPath() = path_.Text(); }

    void Choose() {
        // The file dialog opens in the program's package folder, and only .exe files are offered.
        const std::wstring package = GetProgramPaths().packageFolder;
        FileDialogRequest request;
        request.folder = package;
        request.defaultExtension = L"exe";
        request.filters = {{Text("UPDATE_FILTER_EXE"), L"*.exe"}};
        const FileChoice choice = dialogs_.ChooseFile(m_hWnd, request);
        if (!choice.path.empty()) {
            UpdaterPath() = choice.path;
            ShowPath();
            InvalidateRect(m_hWnd, nullptr, TRUE);
        }
        // The working directory is set back to the package folder whether or not a file was
        // chosen.
        SetCurrentDirectoryW(package.c_str());
    }

    void Update() {
        // The field is read first, so a path the user typed counts as much as a chosen one.
        TakePathFromField();
        const UpdateOutcome out = RunFirmwareUpdate(UpdaterPath(), launch_);
        // When the update run leaves no updater path, the field is emptied to match.
        if (UpdaterPath().empty()) path_.SetText(L"");
        if (out.messageKey != nullptr) dialogs_.Tell(m_hWnd, Text(out.messageKey));
        // The dialog stays open unless the outcome asks to close it, so the user can correct the
        // path and try again.
        if (out.closeDialog) EndDialog(IDOK);
    }

    void CancelUpdate() {
        // The remembered updater is forgotten, so the next opening starts with an empty path.
        UpdaterPath().clear();
        EndDialog(IDCANCEL);
    }

    void Backup() { host_.BackUpProfileData(m_hWnd, dialogs_); }

    UpdateDialogHost& host_;
    UserDialogs& dialogs_;
    ShellUpdaterLaunch shell_;
    UpdaterLaunch& launch_;
    kv::skin::SkinSurface normal_;
    kv::skin::SkinSurface over_;
    CPngButton update_;
    CPngButton cancel_;
    CPngButton open_;
    CPngButton backup_;
    kv::widgets::CSkinLabel title_;
    kv::widgets::CSkinLabel prompt_;
    kv::widgets::CSkinLabel note_;
    kv::widgets::CSkinCombo path_;
};

// launch may be null; the dialog window then uses its own shell launch, which is built per run.
CKelvane_DlgUpdate::CKelvane_DlgUpdate(UpdateDialogHost& host, UserDialogs& dialogs, UpdaterLaunch* launch)
    : host_(host), dialogs_(dialogs), launch_(launch) {}

CKelvane_DlgUpdate::~CKelvane_DlgUpdate() = default;

INT_PTR CKelvane_DlgUpdate::RunModal() {
    if (window_) return -1;  // it runs already
    window_ = std::make_unique<UpdateDialogWindow>(host_, dialogs_, launch_);
    // window_ exists only while DoModal runs, which is what the early return above tests.
    const INT_PTR result = window_->DoModal();
    window_.reset();
    return result;
}

// window_ exists before the dialog's window is created, so the handle is checked as well.
bool CKelvane_DlgUpdate::IsOpen() const { return window_ != nullptr && window_->Handle() != nullptr; }

void CKelvane_DlgUpdate::Close() {
    // Ends the dialog with IDCANCEL but, unlike the cancel button, leaves the remembered updater
    // path alone.
    if (window_) window_->Close();
}

HWND CKelvane_DlgUpdate::Handle() const { return window_ ? window_->Handle() : nullptr; }

std::unique_ptr<ModalDialogPart> MakeUpdateDialog(UpdateDialogHost& host) {
    // The host window is subclassed here, so the menu item's text follows the language even while
    // the dialog is closed.
    if (host.Window() != nullptr) SetWindowSubclass(host.Window(), MenuTextSubclass, 0, 0);
    // Made with the system's dialogs and no launch, so the real keyboard and the shell are used.
    return std::make_unique<CKelvane_DlgUpdate>(host);
}

}  // namespace kv
