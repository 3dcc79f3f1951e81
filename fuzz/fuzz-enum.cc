// SPDX-License-Identifier: MIT
// Enumeration values from text, for every enumeration the programs parse.
#include <velto/velto.h>

#include <cstdint>
#include <string>

// Offers one text to velto_parse_enum() for each listed type and frees the string returned through
// possible when parsing fails. The parsed value is not checked, and a zero byte ends the text
// early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string str(reinterpret_cast<const char *>(data), size);
    const GType types[] = {VELTO_TYPE_ALIGNMENT, VELTO_TYPE_WRAP_MODE,    VELTO_TYPE_ELLIPSIZE_MODE,
                           VELTO_TYPE_GRAVITY,   VELTO_TYPE_GRAVITY_HINT, VELTO_TYPE_SCRIPT};
    for (GType type : types) {
        int value = 0;
        char *possible = nullptr;
        if (!velto_parse_enum(type, str.c_str(), &value, FALSE, &possible))
            g_free(possible);
    }
    return 0;
}
