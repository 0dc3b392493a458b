// The scrambled form in which the screen-saver password is stored and compared.
#pragma once

#include "winapi.h"

// The byte that stands in for the missing neighbour at the first position of
// each pass. Every stored form depends on it: it never changes.
#define PASSWORD_FILLER 'L'

BOOL IsStorableChar(BYTE b);
void XorIfStorable(WORD k, BYTE* x);
void EncodePassword(char* s);

// Scrambles the typed text in place, compares it with the stored form in
// szPassword and clears the typed buffer (size bytes) whatever the outcome.
BOOL CheckTypedPassword(char* typed, int size);
// Overwrites a buffer that held a password, in a way the compiler keeps.
void ClearPassword(char* buffer, int size);
