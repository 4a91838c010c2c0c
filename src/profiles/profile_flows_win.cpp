// Runs on the main window's thread. Keyboard reads block it for their duration (the HID service answers on
// its own thread, which never waits for the window); an import's reads and write run in the host's
// RunKeyboardWork, on a thread of their own while the window pumps its messages.
#include "profiles/profile_flows_win.h"

#include <cstring>
#include <optional>

#include "device/commands.h"
#include "device/firmware_update.h"
#include "keys/assignment_action_code.h"
#include "device/keyboard_data_link.h"
#include "data/profile_data.h"
#include "macros/profile_write.h"
#include "profiles/file_dialog_folder_win.h"
#include "profiles/profile_exchange.h"
#include "profiles/profile_file_filters_win.h"
#include "profiles/profile_switch.h"
#include "profiles/profile_transfer.h"
#include "profiles/profile_window_win.h"
#include "profiles/waiting_edits_win.h"

namespace kv {

namespace {

// Shows the wait cursor while the keyboard is read or written.
class WaitCursor {
public:
    WaitCursor() : old_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(old_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR old_;
};

// The keyboard's macro area for an import: read now, or as read at attach; unknown when neither worked (the
// largest area is never assumed: macros that do not fit would be cut on the keyboard).
std::optional<std::size_t> ImportMacroCapacity(ProfileFlowsHost& host) {
    uint8_t info[kInfoSize] = {};
    if (host.TheKeyboard().ReadInfo(info) == kResultSuccess) return std::size_t{info[kInfoCapacityOffset]} * 128;
    if (const std::size_t known = host.KnownMacroCapacity(); known > 0) return known;
    return std::nullopt;
}

// The part of a JSON file beside its profile data; a profile data file has none.
BackupExtras::Found CheckExtras(BackupExtras& extras, const std::wstring& path) {
    if (ProfileFileKindOfContent(path) != ProfileFileKind::Json) return BackupExtras::Found::Absent;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return BackupExtras::Found::Damaged;
    const nlohmann::json json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    std::string why;
    return json.is_discarded() ? BackupExtras::Found::Damaged : extras.Check(json, why);
}

}  // namespace

ProfileFlows::ProfileFlows(ProfileFlowsHost& host, KeyAssignmentPart* keyDialog, ProfileManagerPart* profileManager,
                           UserDialogs& dialogs)
    : host_(host), keyDialog_(keyDialog), profileManager_(profileManager), dialogs_(dialogs) {}

void ProfileFlows::LoadOnAttach() {
    // Edits that wait to be applied stay; the keyboard's information block and default table, read before
    // this, are all the attach takes from it then.
    if (!KeepWaitingEditsOnAttach(host_)) {
        WaitCursor wait;
        ReloadWorkingDataFromKeyboard(host_.TheKeyboard());
    }
    host_.RefreshKeyMarks();
    ShowProfileCaption(host_.Window(), host_.TheKeyboard());
}

int ProfileFlows::SwitchProfile(int profile) {
    const int target = SwitchTarget(profile);
    const bool keyDialogOpen = keyDialog_ != nullptr && keyDialog_->OpenCount() > 0;
    const bool managerOpen = profileManager_ != nullptr && profileManager_->IsOpen();
    const bool unapplied = host_.IsDirty() || (managerOpen && profileManager_->HasUnappliedChanges());
    switch (StartSwitch(keyDialogOpen, questionOpen_, unapplied)) {
        case SwitchStart::RefuseKeyDialogOpen:
            dialogs_.Tell(host_.Window(), Text("PROFILE_SEELCT_PROMPT2"));
            return 0;
        case SwitchStart::RefuseQuestionOpen:
            return 0;
        case SwitchStart::Ask: {
            questionOpen_ = true;
            const bool apply = dialogs_.AskYesNo(host_.Window(), Text("PROFILE_SELECT_PROMPT"));
            questionOpen_ = false;
            if (apply) {
                (void)host_.ApplyNow();  // a failed write keeps Apply enabled; the switch goes on
            } else {
                host_.SetDirty(false);
                ReloadWorkingDataFromFile();
            }
            break;
        }
        case SwitchStart::Switch:
            break;
    }
    int result;
    {
        WaitCursor wait;
        result = host_.TheKeyboard().WriteDeviceProfile(target);
    }
    if (!unapplied && managerOpen) profileManager_->DeviceProfileChanged(target);
    host_.RefreshKeyMarks();
    ShowProfileCaption(host_.Window(), host_.TheKeyboard());
    // The window checks the profile's button only when the keyboard really uses it now.
    return result == kResultSuccess ? 1 : 0;
}

void ProfileFlows::Import() {
    FileDialogRequest request;
    request.folder = FileDialogStartFolder();
    request.fileName = L"*.kvp";
    request.defaultExtension = L"kvp";
    request.filters = ProfileFileFilters();
    const FileChoice choice = dialogs_.ChooseFile(host_.Window(), request);
    RememberFileDialogFolder(choice.path);
    if (!choice.path.empty()) ImportFile(choice.path);
}

void ProfileFlows::ImportFile(const std::wstring& path) {
    ImportOutcome out;
    // The file is checked before the keyboard is asked for anything, the part beside the profile data too:
    // a bad file never reaches it.
    ProfileContent checked;
    const bool valid = ReadProfileForImport(path, checked).code == kValidateOk;
    BackupExtras* extras = host_.TheBackupExtras();
    const BackupExtras::Found found = valid && extras != nullptr ? CheckExtras(*extras, path) : BackupExtras::Found::Absent;
    if (found == BackupExtras::Found::Damaged) {
        dialogs_.Tell(host_.Window(), TextWith(kMessageProfileFormatError, path));
        dialogs_.Tell(host_.Window(), Text(kMessageImportFailed));
        return;
    }
    bool extrasRestored = false;
    if (!valid) {
        out = ImportProfileFile(path, WorkingFile(), TheProfileData(), TheProfileDataSnapshot(), host_.TheKeyboard(),
                                std::nullopt, BuiltInDefaultKeyTable());
    } else {
        // Written as Apply writes: on a thread of its own, the window pumping with the busy animation.
        host_.RunKeyboardWork([&] {
            const std::optional<std::size_t> capacity = ImportMacroCapacity(host_);
            const KeyTableBlock defaults = KeyboardDefaultKeys(host_.TheKeyboard());
            out = ImportProfileFile(path, WorkingFile(), TheProfileData(), TheProfileDataSnapshot(), host_.TheKeyboard(),
                                    capacity, defaults);
            if (out.imported && found == BackupExtras::Found::Present) extrasRestored = extras->Restore();
        });
    }
    if (!out.imported) {
        for (const char* key : {out.firstMessage, out.secondMessage}) {
            if (key == nullptr) continue;
            dialogs_.Tell(host_.Window(), std::strcmp(key, kMessageProfileFormatError) == 0 ? TextWith(key, path) : Text(key));
        }
        return;
    }
    host_.RefreshKeyMarks();
    // The keyboard does not hold what the window shows until a write succeeds in full: Apply stays offered.
    host_.SetDirty(!out.applied);
    if (out.write.messageKey != nullptr) dialogs_.Tell(host_.Window(), Text(out.write.messageKey));
    if (!out.applied && (out.write.messageKey == nullptr || std::strcmp(out.write.messageKey, kMessageMacroTooLong) != 0))
        dialogs_.Tell(host_.Window(), Text("PROFILE_IMPORT_WRITE_FAILED"));
    if (found == BackupExtras::Found::Present) {
        host_.BackupExtrasRestored();
        dialogs_.Tell(host_.Window(), Text(extrasRestored && out.applied ? "PROFILE_IMPORT_FULL_DONE" : "PROFILE_IMPORT_FULL_FAILED"));
    }
}

void ProfileFlows::Export() {
    FileDialogRequest request;
    request.save = true;
    request.folder = FileDialogStartFolder();
    request.fileName = L"*.kvp";
    request.defaultExtension = L"kvp";
    request.filters = ProfileFileFilters();
    const std::wstring path = WithProfileExtension(dialogs_.ChooseFile(host_.Window(), request));
    RememberFileDialogFolder(path);
    if (path.empty()) return;
    if (!ExportProfile(path, TheProfileData(), host_.TheBackupExtras()))
        dialogs_.Tell(host_.Window(), TextWith("PROFILE_EXPORT_FAILED", path));
}

std::unique_ptr<ProfileFlowsPart> MakeProfileFlows(ProfileFlowsHost& host, KeyAssignmentPart* keyDialog,
                                                   ProfileManagerPart* profileManager) {
    return std::make_unique<ProfileFlows>(host, keyDialog, profileManager);
}

void BackUpWorkingData(HWND owner, UserDialogs& dialogs, BackupExtras* extras) {
    FileDialogRequest request;
    request.save = true;
    request.folder = FileDialogStartFolder();
    request.defaultExtension = L"kvp";
    request.filters = ProfileFileFilters();
    const std::wstring path = WithProfileExtension(dialogs.ChooseFile(owner, request));
    RememberFileDialogFolder(path);
    if (path.empty()) return;
    const bool written = ExportProfile(path, TheProfileData(), extras);
    dialogs.Tell(owner, Text(written ? kMessageBackupWritten : kMessageBackupFailed));
}

}  // namespace kv
