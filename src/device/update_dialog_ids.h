/* The firmware update dialog's template and controls, and the main window's menu item that opens it (whose
   text the dialog keeps in the shown language). Shared by the resource script and the code. Plain C macros:
   the resource compiler reads this file too. */
#ifndef KV_DEVICE_UPDATE_DIALOG_IDS_H
#define KV_DEVICE_UPDATE_DIALOG_IDS_H

#define IDD_UPDATE_DIALOG 135
#define ID_MENU_UPDATE 32780

#define IDC_UPDATE_STATIC 1300
#define IDC_UPDATE_PATH 1301
#define IDC_UPDATE_BUTTON 1302
#define IDC_UPDATE_CANCEL 1303
#define IDC_UPDATE_OPEN 1304
#define IDC_UPDATE_BACKUP 1305
#define IDC_UPDATE_TITLE 1306
#define IDC_UPDATE_NOTE 1307

#endif
