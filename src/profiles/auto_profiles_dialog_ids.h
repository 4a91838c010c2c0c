/* Resource and control identifiers of the automatic-profiles dialog, shared by its code and the resource
   script (through ui/resource_ids.h). Plain C macros: the resource compiler reads this file too. */
#ifndef KV_PROFILES_AUTO_PROFILES_DIALOG_IDS_H
#define KV_PROFILES_AUTO_PROFILES_DIALOG_IDS_H

#define IDD_AUTO_PROFILES_DIALOG 136
#define IDC_AUTO_TITLE 1320
#define IDC_AUTO_ENABLED 1321
#define IDC_AUTO_LIST 1322
#define IDC_AUTO_BROWSE 1323
#define IDC_AUTO_RUNNING 1324
#define IDC_AUTO_PROFILE 1325
#define IDC_AUTO_REMOVE 1326
#define IDC_AUTO_DEFAULT_LABEL 1327
#define IDC_AUTO_DEFAULT 1328

#endif
