// Fuzzes the resource file reader and the dialog template parser: every
// entry found is located, locked and, as a dialog, parsed.
#include <cstddef>
#include <cstdint>

#include "kernel/dialog_template.h"
#include "kernel/resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const lv::platform::ResourceEntry& e : lv::platform::ParseResourceFile(data, size)) {
        lv::platform::DialogTemplate t;
        lv::platform::ParseDialogTemplate(e.data, e.size, &t);
    }
    // The bytes as a bare dialog template too.
    lv::platform::DialogTemplate t;
    lv::platform::ParseDialogTemplate(data, size, &t);
    return 0;
}
