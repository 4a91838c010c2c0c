// The main window is the hub the child dialogs and the lighting panel plug into. Each part declares, in its
// own header, the few things it needs from the window (its host interface) and what the window sees of it;
// the window implements every host interface, and main_window_parts_win.cpp makes the parts. So a part can
// be built and tested without the window. All of it runs on the main window's thread.
//
// A part that does not exist yet is a null pointer in MainWindowParts: its commands do nothing visible.
#pragma once

#include <memory>

#include "device/update_dialog_win.h"
#include "keys/key_dialog_win.h"
#include "profiles/auto_profiles_host.h"
#include "lighting/lighting_panel_win.h"
#include "profiles/profile_flows_win.h"
#include "profiles/profile_manager_win.h"

namespace kv {

// Every host interface the parts declare: what the main window offers them. The automatic profiles are
// made once the notification-area icon exists (main_window_auto_win.cpp), not with the parts below.
class MainWindowHosts : public AutoProfilesHost,
                        public KeyDialogHost,
                        public LightingPanelHost,
                        public ProfileFlowsHost,
                        public ProfileManagerHost,
                        public UpdateDialogHost {};

struct MainWindowParts {
    std::unique_ptr<KeyAssignmentPart> keyDialog;
    std::unique_ptr<ProfileManagerPart> profileManager;
    std::unique_ptr<ModalDialogPart> updateDialog;
    std::unique_ptr<ProfileFlowsPart> profileFlows;
    std::unique_ptr<LightingPart> lighting;
};

// Builds every part that exists for the window (main_window_parts_win.cpp: one line per part).
MainWindowParts MakeMainWindowParts(MainWindowHosts& host);

}  // namespace kv
