// SPDX-License-Identifier: MIT
// Decimal integers parsed without GLib's errno-based parsers.
#pragma once

#include <glib.h>

namespace velto {

// str as a whole as a decimal integer within [min, max]: digits only, a
// leading '+' or '-' when is_signed, no spaces.  False (out untouched)
// otherwise.  Safe from any thread (see ascii-number.cc).
bool parse_ascii_integer(const char *str, bool is_signed, gint64 min, gint64 max, gint64 *out);

} // namespace velto
