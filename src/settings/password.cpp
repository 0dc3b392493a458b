// Password scrambling. The password is never kept as typed: control.ini holds
// a scrambled form, and a typed password is checked by scrambling it the same
// way and comparing the two forms. Each step XORs a byte with a key and is
// kept only when the result is a byte that the profile file can hold.
#include "settings/password.h"

#include <string.h>

#include "settings/settings.h"

BOOL IsStorableChar(BYTE b)
{
    if (b <= 0x20)
        return FALSE;
    if (b == 0x3D || b == 0x5B || b == 0x5D)   /* "=", "[", "]" */
        return FALSE;
    if (b >= 0x7F && b <= 0x90)
        return FALSE;
    if (b >= 0x93 && b <= 0x9F)
        return FALSE;
    return TRUE;
}

void XorIfStorable(WORD k, BYTE* x)
{
    BYTE y = (BYTE)(*x ^ (BYTE)(k & 0xFF));
    if (IsStorableChar(y))
        *x = y;
}

void EncodePassword(char* s)
{
    BYTE* p = (BYTE*)s;
    WORD n = (WORD)strlen(s);
    WORD i;
    BYTE x;

    if (n == 0)
        return;

    for (i = 0; i < n; i++) {
        if (p[i] >= 'a' && p[i] <= 'z')
            p[i] = (BYTE)(p[i] - 'a' + 'A');
    }

    /* Forward pass: each byte takes the length, then the filler (first
       position) or its position and the new byte before it. */
    for (i = 0; i < n; i++) {
        x = p[i];
        XorIfStorable(n, &x);
        if (i == 0) {
            XorIfStorable(PASSWORD_FILLER, &x);
        } else {
            XorIfStorable(i, &x);
            XorIfStorable(p[i - 1], &x);
        }
        p[i] = x;
    }

    if (n == 1)
        return;

    /* Backward pass, the mirror of the forward one. */
    for (i = n; i-- > 0;) {
        x = p[i];
        XorIfStorable(n, &x);
        if (i == n - 1) {
            XorIfStorable(PASSWORD_FILLER, &x);
        } else {
            XorIfStorable(i, &x);
            XorIfStorable(p[i + 1], &x);
        }
        p[i] = x;
    }
}

void ClearPassword(char* buffer, int size)
{
    volatile char* p = buffer;
    int i;
    for (i = 0; i < size; i++)
        p[i] = 0;
}

BOOL CheckTypedPassword(char* typed, int size)
{
    BOOL fMatch;
    if (size <= 0)
        return FALSE;
    typed[size - 1] = 0;
    EncodePassword(typed);
    fMatch = strcmp(typed, szPassword) == 0;
    ClearPassword(typed, size);
    return fMatch;
}
