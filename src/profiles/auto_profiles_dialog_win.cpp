// Runs on the main window's thread.
#include "profiles/auto_profiles_dialog_win.h"

#include <commctrl.h>

#include <algorithm>
#include <initializer_list>

#include "core/program_paths.h"
#include "profiles/auto_profile_rules.h"
#include "profiles/auto_profiles_dialog_ids.h"
#include "profiles/foreground_watcher_win.h"
#include "profiles/profile_names.h"
#include "skin/base_dialog_win.h"
#include "skin/dialog_placement_win.h"
#include "skin/placement_win.h"
#include "skin/png_button_win.h"
#include "skin/skin_image_win.h"
#include "widgets/report_list_win.h"
#include "widgets/skin_check_win.h"
#include "widgets/skin_combo_win.h"
#include "widgets/skin_label_win.h"
#include "widgets/skin_menu_win.h"

namespace kv {

namespace {

// These convert between the UTF-16 strings the rules use and the wide strings of the Windows API
// by copying each code unit. On Windows both are 16 bits wide, so the text passes through
// unchanged.
std::wstring Wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }
std::u16string U16(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }

// The three button pictures (normal, under the mouse, pressed) are loaded at the first call and
// kept for the rest of the process. `which` indexes the array without a check, so it must be 0..2.
const kv::skin::SkinImage& AutoPicture(int which) {
    static const kv::skin::SkinImage pictures[] = {kv::skin::LoadSkinImage(L"Skins\\auto_normal.jpg"),
                                                   kv::skin::LoadSkinImage(L"Skins\\auto_over.jpg"),
                                                   kv::skin::LoadSkinImage(L"Skins\\auto_down.jpg")};
    return pictures[which];
}

// This EnumWindows callback collects, into the vector passed through `param`, the executable of
// each visible, unowned, captioned top-level window that Classify calls a Program. That skips this
// process's windows, the shell's, and programs that cannot be opened or named. Returning TRUE
// every time keeps the enumeration going to the last window.
BOOL CALLBACK CollectProgram(HWND window, LPARAM param) {
    auto* out = reinterpret_cast<std::vector<std::wstring>*>(param);
    if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr || GetWindowTextLengthW(window) == 0)
        return TRUE;
    std::u16string path;
    if (ForegroundWatcher::Classify(window, &path) != FrontKind::Program) return TRUE;
    const std::wstring w = Wide(path);
    // Duplicates are judged with SameProgramText rather than exact text, so several windows of one
    // program give one entry. The search is linear over what was collected so far.
    const bool known = std::any_of(out->begin(), out->end(), [&](const std::wstring& o) { return SameProgramText(U16(o), path); });
    if (!known) out->push_back(w);
    return TRUE;
}

}  // namespace

// Entries are sorted case-insensitively by file name alone, so "chrome.exe" comes before
// "Notepad.exe" whatever folders they are in.
std::vector<std::wstring> ProgramsWithWindows() {
    std::vector<std::wstring> out;
    EnumWindows(&CollectProgram, reinterpret_cast<LPARAM>(&out));
    std::sort(out.begin(), out.end(), [](const std::wstring& a, const std::wstring& b) {
        return lstrcmpiW(Wide(FileNameOf(U16(a))).c_str(), Wide(FileNameOf(U16(b))).c_str()) < 0;
    });
    return out;
}

// The dialog is also the ReportSource of its own table. It answers every cell from the host's
// rules at the moment of asking, so the table keeps no copy and shows the store as it is after
// each change.
class AutoProfilesWindow final : public CBaseDialog, private kv::widgets::ReportSource {
public:
    AutoProfilesWindow(HWND owner, AutoProfilesDialogHost& host, UserDialogs& dialogs)
        : CBaseDialog(IDD_AUTO_PROFILES_DIALOG, owner, GetProgramPaths().skinFolder + L"AutoProfiles.ini",
                      GetProgramPaths().skinFolder),
          host_(host),
          dialogs_(dialogs) {}

protected:
    // The order matters. The pictures are rendered into surfaces before the buttons that draw from
    // them are placed, each control is attached before it is placed, and the table gets its source
    // before ShowSettings sets its row count.
    BOOL OnInitDialog() override {
        CBaseDialog::OnInitDialog();
        // If any of the three pictures is missing, the dialog ends before a single control is set
        // up.
        for (int i = 0; i < 3; ++i)
            if (AutoPicture(i).Empty()) {
                EndDialog(IDCANCEL);  // the skin is incomplete: no dialog rather than a broken one
                return TRUE;
            }
        kv::skin::RenderImageToSurface(normal_, AutoPicture(0), m_hWnd);
        kv::skin::RenderImageToSurface(over_, AutoPicture(1), m_hWnd);
        kv::skin::RenderImageToSurface(down_, AutoPicture(2), m_hWnd);
        const SkinLooks looks{&normal_, &over_, &down_, &normal_, &normal_};
        const kv::skin::TextButton buttons[] = {
            {browse_, IDC_AUTO_BROWSE, L"FUNC_BROWSE"},    {running_, IDC_AUTO_RUNNING, L"FUNC_RUNNING"},
            {profile_, IDC_AUTO_PROFILE, L"FUNC_PROFILE"}, {remove_, IDC_AUTO_REMOVE, L"FUNC_REMOVE"},
            {close_, IDOK, L"CONTROL_CLOSE"},
        };
        kv::skin::PlaceTextButtons(m_hWnd, Layout(), buttons, looks);
        (void)title_.Attach(GetDlgItem(m_hWnd, IDC_AUTO_TITLE));
        title_.SetFont(L"Arial Unicode MS", 12, true);
        title_.SetAlign(kv::widgets::CSkinLabel::Align::LeftSingle);
        kv::skin::PlaceControl(title_.GetSafeHwnd(), Layout(), L"BUTTONINFO", L"CONTROL_TITLE");
        (void)enabled_.Attach(GetDlgItem(m_hWnd, IDC_AUTO_ENABLED), kv::widgets::CSkinCheck::Kind::Check);
        kv::skin::PlaceControl(enabled_.GetSafeHwnd(), Layout(), L"BUTTONINFO", L"CHECK_ENABLED");
        (void)table_.Replace(GetDlgItem(m_hWnd, IDC_AUTO_LIST));
        kv::skin::PlaceControl(table_.GetSafeHwnd(), Layout(), L"BUTTONINFO", L"PROGRAM_LIST");
        table_.SetSource(this);
        (void)defaultLabel_.Attach(GetDlgItem(m_hWnd, IDC_AUTO_DEFAULT_LABEL));
        defaultLabel_.SetAlign(kv::widgets::CSkinLabel::Align::LeftSingle);
        kv::skin::PlaceControl(defaultLabel_.GetSafeHwnd(), Layout(), L"BUTTONINFO", L"DEFAULT_LABEL");
        (void)default_.Replace(GetDlgItem(m_hWnd, IDC_AUTO_DEFAULT), false);
        kv::skin::PlaceControl(default_.GetSafeHwnd(), Layout(), L"BUTTONINFO", L"DEFAULT_COMBO");
        ApplyLanguageTexts();
        ShowSettings();
        kv::skin::PlaceOverOwner(m_hWnd);
        return TRUE;
    }

    // Clicks on the check box and the buttons go to their handlers, and a new choice in the
    // default combo is stored at once. A change in the table updates the row buttons. Everything
    // else, including IDOK from the Close button, goes on to the base dialog.
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) {
            const UINT id = LOWORD(wParam), code = HIWORD(wParam);
            if (code == BN_CLICKED) {
                switch (id) {
                    case IDC_AUTO_ENABLED: SetEnabled(enabled_.IsChecked()); return TRUE;
                    case IDC_AUTO_BROWSE: Browse(); return TRUE;
                    case IDC_AUTO_RUNNING: PickRunning(); return TRUE;
                    case IDC_AUTO_PROFILE: ChangeProfile(); return TRUE;
                    case IDC_AUTO_REMOVE: Remove(); return TRUE;
                    default: break;
                }
            }
            if (id == IDC_AUTO_DEFAULT && code == CBN_SELCHANGE) {
                (void)host_.Rules().SetDefault(default_.Selected() - 1);
                host_.RulesChanged();
                return TRUE;
            }
        }
        if (message == WM_NOTIFY) {
            const auto* item = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // LVN_ITEMCHANGED also arrives for selection changes, which is how the Change and
            // Remove buttons follow the selected row.
            if (item->hdr.idFrom == IDC_AUTO_LIST && item->hdr.code == LVN_ITEMCHANGED) ShowButtons();
        }
        return CBaseDialog::DialogProc(message, wParam, lParam);
    }

private:
    // The rules are read from the store on every call, because SetRule and RemoveRule can resize
    // the vector.
    const std::vector<AutoProfileRule>& Rules() const { return host_.Rules().Settings().rules; }

    // Column 0 shows the file name and column 1 the profile's display name. Any other column shows
    // the full path for a rule bound to one file, or the "any folder" text for a rule by name.
    // Rows outside the rules are empty.
    std::wstring CellText(int row, int column) const override {
        if (row < 0 || row >= static_cast<int>(Rules().size())) return L"";
        const AutoProfileRule& rule = Rules()[static_cast<std::size_t>(row)];
        if (column == 0) return Wide(FileNameOf(rule.program));
        if (column == 1) return host_.ProfileDisplayName(rule.profile);
        return IsFullPathRule(rule.program) ? Wide(rule.program) : Text("AUTO_ANY_FOLDER");
    }
    // Only the path column is drawn dim.
    bool CellDim(int, int column) const override { return column == 2; }
    // Only the profile column is editable, as a choice among the three profile names with the
    // rule's current profile preselected. The empty editor returned for every other cell refuses
    // the edit.
    kv::widgets::CellEditor BeginCellEdit(int row, int column) override {
        if (column != 1 || row < 0 || row >= static_cast<int>(Rules().size())) return {};
        kv::widgets::CellEditor editor;
        editor.kind = kv::widgets::CellEditKind::Choice;
        for (int p = 0; p < 3; ++p) editor.choices.push_back(host_.ProfileDisplayName(p));
        editor.selected = Rules()[static_cast<std::size_t>(row)].profile;
        return editor;
    }
    void EndCellEdit(int row, int column, const std::wstring&, int choice) override {
        // A choice outside 0..2 is ignored. Otherwise the rule is stored again under its own
        // program text, so it stays a rule by name or by path as it was.
        if (column != 1 || row < 0 || row >= static_cast<int>(Rules().size()) || choice < 0 || choice > 2) return;
        SetRule(Rules()[static_cast<std::size_t>(row)].program, choice);
    }

    // The title, every control text and the column headers come from the current language.
    void ApplyLanguageTexts() {
        SetWindowTextW(m_hWnd, Text("AUTO_TITLE").c_str());
        const struct {
            int id;
            const char* key;
        } texts[] = {
            {IDC_AUTO_TITLE, "AUTO_TITLE"},      {IDC_AUTO_ENABLED, "AUTO_ENABLED"},
            {IDC_AUTO_BROWSE, "AUTO_BROWSE"},    {IDC_AUTO_RUNNING, "AUTO_RUNNING"},
            {IDC_AUTO_PROFILE, "AUTO_CHANGE"},   {IDC_AUTO_REMOVE, "AUTO_REMOVE"},
            {IDC_AUTO_DEFAULT_LABEL, "AUTO_NO_RULE"}, {IDOK, "AUTO_CLOSE"},
        };
        for (const auto& t : texts) SetDlgItemTextW(m_hWnd, t.id, Text(t.key).c_str());
        table_.SetColumns({{Text("AUTO_LIST_PROGRAM"), 170}, {Text("AUTO_LIST_PROFILE"), 130}, {Text("AUTO_LIST_PATH"), 210}});
        // FaceForText picks a face from the widget font and the translated title, and that one
        // face is then given to all five skinned widgets.
        const std::wstring sample = Text("AUTO_TITLE");
        HDC dc = GetDC(m_hWnd);
        const std::wstring face =
            CPngButton::FaceForText(dc, kv::widgets::kWidgetFontFace, sample.c_str(), static_cast<int>(sample.size()));
        ReleaseDC(m_hWnd, dc);
        for (kv::widgets::CWidget* widget :
             std::initializer_list<kv::widgets::CWidget*>{&title_, &table_, &enabled_, &defaultLabel_, &default_})
            widget->SetFace(face);
        // RDW_ALLCHILDREN repaints the child controls too, since they hold the new texts and face.
        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

    // Rebuilds every control from the store. The combo is cleared and refilled so the profile
    // names are current, and every row is redrawn because rows keep no text of their own.
    void ShowSettings() {
        const AutoProfileSettings& s = host_.Rules().Settings();
        enabled_.SetChecked(s.enabled);
        default_.Clear();
        (void)default_.AddItem(Text("AUTO_STAY"));
        for (int p = 0; p < 3; ++p) (void)default_.AddItem(host_.ProfileDisplayName(p));
        // A default of -1 (stay) selects row 0, and profile 2 selects row 3.
        default_.Select(s.defaultProfile + 1);
        table_.SetRowCount(static_cast<int>(s.rules.size()));
        for (int r = 0; r < table_.RowCount(); ++r) table_.RedrawRow(r);
        ShowButtons();
    }

    void ShowButtons() {
        // A selection counts only while it lies inside the rules, since after a removal it can
        // point past the end.
        const bool selected = table_.SelectedRow() >= 0 && table_.SelectedRow() < static_cast<int>(Rules().size());
        EnableWindow(profile_.GetSafeHwnd(), selected ? TRUE : FALSE);
        EnableWindow(remove_.GetSafeHwnd(), selected ? TRUE : FALSE);
        profile_.Redraw();
        remove_.Redraw();
    }

    void SetEnabled(bool on) {
        // A failed write is reported to the user, but RulesChanged still runs, so watching follows
        // what the store holds now.
        if (!host_.Rules().SetEnabled(on)) dialogs_.Tell(m_hWnd, Text("AUTO_FILE_WRITE_FAILED"));
        host_.RulesChanged();
    }

    // After the change the table is rebuilt, and the rule's row is found again by its program and
    // selected, because its position in the store's list is not known here.
    void SetRule(const std::u16string& program, int profile) {
        if (!host_.Rules().SetRule(program, profile)) dialogs_.Tell(m_hWnd, Text("AUTO_FILE_WRITE_FAILED"));
        host_.RulesChanged();
        ShowSettings();
        const auto at = FindRule(host_.Rules().Settings(), program);
        if (at) table_.SelectRow(static_cast<int>(*at), true);
    }

    // A popup of the choices at the cursor; the index chosen, or -1.
    int Choose(const std::vector<std::wstring>& choices) {
        // Menu ids start at 1, so a result of 0 (nothing chosen) comes out as -1 and the first
        // item as 0. An empty list gives -1 without a menu.
        if (choices.empty()) return -1;
        HMENU menu = CreatePopupMenu();
        for (std::size_t i = 0; i < choices.size(); ++i)
            AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(i + 1), choices[i].c_str());
        POINT at{};
        GetCursorPos(&at);
        const int chosen = static_cast<int>(
            kv::widgets::TrackSkinMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, m_hWnd));
        DestroyMenu(menu);
        return chosen - 1;
    }

    // The names are added in profile order 0..2, so the index chosen is the profile number.
    int ChooseProfile() {
        std::vector<std::wstring> names;
        for (int p = 0; p < 3; ++p) names.push_back(host_.ProfileDisplayName(p));
        return Choose(names);
    }

    // A program found on disk: any program of that name, or this exact file.
    void Browse() {
        // The user picks an executable, then whether the rule matches that file name in any folder
        // or only this exact file, then a profile. Cancelling any of the three steps changes
        // nothing.
        FileDialogRequest request;
        request.filters = {{Text("AUTO_PROGRAMS_FILTER"), L"*.exe"}};
        request.defaultExtension = L"exe";
        const FileChoice file = dialogs_.ChooseFile(m_hWnd, request);
        if (file.path.empty()) return;
        const std::u16string path = U16(file.path);
        const std::wstring name = Wide(FileNameOf(path));
        const int how = Choose({TextWithName("AUTO_BY_NAME", name), Text("AUTO_EXACT_FILE")});
        if (how < 0) return;
        const int profile = ChooseProfile();
        if (profile < 0) return;
        // Choice 0 stores only the file name, so "D:\Games\game.exe" becomes "game.exe"; choice 1
        // stores the whole path.
        SetRule(how == 0 ? std::u16string(FileNameOf(path)) : path, profile);
    }

    // Programs picked from the running ones always become rules by name, even though
    // ProgramsWithWindows returns full paths.
    void PickRunning() {
        const std::vector<std::wstring> programs = ProgramsWithWindows();
        // With nothing to offer, the user gets a message instead of an empty menu.
        if (programs.empty()) {
            dialogs_.Tell(m_hWnd, Text("AUTO_NONE_RUNNING"));
            return;
        }
        std::vector<std::wstring> names;
        for (const std::wstring& p : programs) names.push_back(Wide(FileNameOf(U16(p))));
        const int which = Choose(names);
        if (which < 0) return;
        const int profile = ChooseProfile();
        if (profile < 0) return;
        // `which` can index `programs` because `names` was built from it in the same order.
        SetRule(std::u16string(FileNameOf(U16(programs[static_cast<std::size_t>(which)]))), profile);
    }

    void ChangeProfile() {
        const int row = table_.SelectedRow();
        if (row < 0 || row >= static_cast<int>(Rules().size())) return;
        // The program text is copied rather than referenced, because SetRule changes the vector it
        // would point into.
        const std::u16string program = Rules()[static_cast<std::size_t>(row)].program;
        const int profile = ChooseProfile();
        if (profile >= 0) SetRule(program, profile);
    }

    // The selected rule is removed by its program text. No row is selected again afterwards.
    void Remove() {
        const int row = table_.SelectedRow();
        if (row < 0 || row >= static_cast<int>(Rules().size())) return;
        // A failed write is reported, and the host is told of the change either way.
        if (!host_.Rules().RemoveRule(Rules()[static_cast<std::size_t>(row)].program))
            dialogs_.Tell(m_hWnd, Text("AUTO_FILE_WRITE_FAILED"));
        host_.RulesChanged();
        ShowSettings();
    }

    // Fills the file name into the translated text for `key`, as in the "by name" menu item.
    static std::wstring TextWithName(const char* key, const std::wstring& name) {
        return Wide(FillIn(U16(Text(key)), U16(name)));
    }

    // Both are references, so the host and the dialogs must outlive this window;
    // RunAutoProfilesDialog keeps it alive only for the modal run.
    AutoProfilesDialogHost& host_;
    UserDialogs& dialogs_;
    // Members are destroyed in reverse order of declaration, which is why these come before the
    // buttons that draw from them.
    kv::skin::SkinSurface normal_, over_, down_;  // outlive the buttons
    CPngButton browse_, running_, profile_, remove_, close_;
    kv::widgets::CSkinLabel title_, defaultLabel_;
    kv::widgets::CSkinCheck enabled_;
    kv::widgets::CReportList table_;
    kv::widgets::CSkinCombo default_;
};

// The dialog lives on the stack, and DoModal blocks until it closes. Its result is not needed,
// since every change was already written through the host.
void RunAutoProfilesDialog(HWND owner, AutoProfilesDialogHost& host, UserDialogs& dialogs) {
    AutoProfilesWindow window(owner, host, dialogs);
    (void)window.DoModal();
}

}  // namespace kv
