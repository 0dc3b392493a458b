// The saver's settings in the shared profile file control.ini: the image file
// and the password option in the saver's own section, the scrambled password in
// the section that all screen savers share.
#include "settings/settings.h"

#include <cstring>

#include "shell/shell.h"

WORD wSettings;
char szPassword[PASSWORD_BUFFER];

void ReadSaverSettings(char* buffer)
{
    GetPrivateProfileString(szAppName, "ImageFile", RANDOM_MARKER, buffer, PATH_BUFFER, SETTINGS_FILE);
    wSettings = (WORD)GetPrivateProfileInt(szAppName, "PWProtected", 0, SETTINGS_FILE);
    for (char* p = buffer; *p; p++) {
        if (*p >= 'A' && *p <= 'Z')
            *p = (char)(*p - 'A' + 'a');
    }
    if (strcmp(buffer, RANDOM_MARKER) == 0)
        wSettings = (WORD)(wSettings + 2);
}

SHORT ReadPassword(void)
{
    GetPrivateProfileString("ScreenSaver", "Password", "", szPassword, PASSWORD_BUFFER, SETTINGS_FILE);
    return szPassword[0] != 0;
}
