// The Setup dialog of configure mode: the image to show, password protection,
// and the way to the Change Password dialog.
#pragma once

#include "winapi.h"

BOOL SETUPDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

// Runs the Setup dialog owned by the saver window.
void DoSetupDialog(HWND hwndOwner);
// Runs the Open dialog for an image or scene file, starting from the file
// named in path (80 bytes); TRUE when a file was confirmed, its full path then in path.
BOOL PickImageFile(HWND hDlg, char* path);
