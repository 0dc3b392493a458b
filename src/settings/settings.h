// The saver's settings in control.ini.
#pragma once

#include "winapi.h"

#define SETTINGS_FILE "control.ini"
#define RANDOM_MARKER ".random."
#define PATH_BUFFER 80
#define PASSWORD_BUFFER 20

extern WORD wSettings;        // bit value 1: password protection; 2: random image
extern char szPassword[PASSWORD_BUFFER];

void ReadSaverSettings(char* buffer);
SHORT ReadPassword(void);
