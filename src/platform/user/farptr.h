// Far-pointer tokens: how a pointer travels in a 32-bit LPARAM.
#pragma once

#include "winapi.h"

namespace lv::platform {

// Keeps the token a message carries valid while the send runs, and refuses it
// once the send that first carried it returns. Sends nested inside (a window
// passing the message on) leave it to the outer one.
class FarPointerScope {
public:
    explicit FarPointerScope(LONG token);
    ~FarPointerScope();
    FarPointerScope(const FarPointerScope&) = delete;
    FarPointerScope& operator=(const FarPointerScope&) = delete;

private:
    LONG token_;
    bool owner_ = false;
};

// Forgets every token (shutdown).
void ForgetFarPointers();

}  // namespace lv::platform
