// SPDX-License-Identifier: MIT
// Font description texts: parsing never fails and printing round-trips.
#include <velto/velto.h>

#include <cstdint>
#include <cstdlib>
#include <string>

// Parses the input as a font description, prints it, parses the printed text again and aborts when
// the two descriptions differ.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The copy supplies the terminating NUL; parsing still stops at a NUL inside the input.
    std::string str(reinterpret_cast<const char *>(data), size);
    VeltoFontDescription *desc = velto_font_description_from_string(str.c_str());
    char *printed = velto_font_description_to_string(desc);
    VeltoFontDescription *again = velto_font_description_from_string(printed);
    if (!velto_font_description_equal(desc, again))
        abort();
    g_free(printed);
    velto_font_description_free(again);
    velto_font_description_free(desc);
    return 0;
}
