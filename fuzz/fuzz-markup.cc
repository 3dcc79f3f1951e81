// SPDX-License-Identifier: MIT
// The markup parser on arbitrary bytes, with and without an accelerator marker.
#include <velto/velto.h>

#include <cstdint>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    for (gunichar marker : {gunichar(0), gunichar('_')}) {
        VeltoAttrList *attrs = nullptr;
        char *plain = nullptr;
        gunichar accel = 0;
        GError *error = nullptr;
        if (velto_parse_markup(text, int(size), marker, &attrs, &plain, &accel, &error)) {
            velto_attr_list_unref(attrs);
            g_free(plain);
        } else {
            g_clear_error(&error);
        }
    }
    return 0;
}
