// SPDX-License-Identifier: MIT
// The script runs stage (script-runs.cc).
#pragma once

#include "layout/layout-internal.hh"

#include <vector>

namespace velto {

// Common, inherited and unknown: scripts that join their neighbours'.
bool is_weak_script(VeltoScript s);
// The script of each of chars in out.  Common and inherited characters
// join the run they stand in (leading ones the first real script); a
// closing bracket takes its opener's.
void resolve_scripts(const std::vector<gunichar> &chars, std::vector<VeltoScript> &out);

} // namespace velto
