/* The profile manager's dialog template and controls, shared by the resource script and the code.
   Plain C macros: the resource compiler reads this file too. */
#ifndef KV_PROFILES_PROFILE_MANAGER_IDS_H
#define KV_PROFILES_PROFILE_MANAGER_IDS_H

#define IDD_PROFILE_DIALOG 131

#define IDC_PROFILE_LIST 1007
#define IDC_PROFILE_LOAD 1008
#define IDC_PROFILE_ADD 1010
#define IDC_PROFILE_DELETE 1011
#define IDC_PROFILE_APPLY 1012
#define IDC_PROFILE_TITLE 1013

#endif
