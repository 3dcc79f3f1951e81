// SPDX-License-Identifier: MIT
// Colour texts: a parsed colour prints and parses back to itself.
#include <velto/velto.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string spec(reinterpret_cast<const char *>(data), size);
    VeltoColor color;
    if (velto_color_parse(&color, spec.c_str())) {
        char *printed = velto_color_to_string(&color);
        VeltoColor again;
        if (!velto_color_parse(&again, printed) || again.red != color.red ||
            again.green != color.green || again.blue != color.blue)
            abort();
        g_free(printed);
    }
    return 0;
}
