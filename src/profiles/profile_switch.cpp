/*
 * Refuses first when the key dialog is open, then when a question is open; asks only when there
 * are unapplied changes.
 */
#include "profiles/profile_switch.h"

namespace kv {

SwitchStart StartSwitch(bool keyDialogOpen, bool questionOpen, bool unappliedChanges) {
    if (keyDialogOpen) return SwitchStart::RefuseKeyDialogOpen;
    if (questionOpen) return SwitchStart::RefuseQuestionOpen;
    return unappliedChanges ? SwitchStart::Ask : SwitchStart::Switch;
}

}  // namespace kv
