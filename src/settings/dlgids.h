/* Control ids of the saver's dialog templates (lumivar.rc), shared by the
   resource script and the dialog procedures. */
#ifndef LV_DLGIDS_H
#define LV_DLGIDS_H

/* Change Password */
#define IDC_OLDPASSWORD 101
#define IDC_NEWPASSWORD 102
#define IDC_RETYPEPASSWORD 103
#define IDC_OLDPASSWORD_LABEL 104
#define IDC_NEWPASSWORD_LABEL 105
#define IDC_RETYPEPASSWORD_LABEL 106

/* Password prompt and its notice */
#define IDC_PASSWORD 107
#define IDC_BADPASS_ICON 112
#define IDC_GETPASS_ICON 113

/* Setup */
#define IDC_PWPROTECTED 108
#define IDC_SETPASSWORD 109
#define IDC_RANDOMIMAGE 110
#define IDC_SELECTIMAGE 111

/* Help, in Change Password and Setup */
#define IDC_HELP 998

#endif
