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
// The same for characters that follow, in their paragraph, a text with a
// real script whose run ends in script before, and no bracket left open.
void resolve_scripts_after(const std::vector<gunichar> &chars, VeltoScript before,
                           std::vector<VeltoScript> &out);
// Whether ch opens or closes a bracket pair (which script runs match up).
bool is_paired_bracket(gunichar ch);

} // namespace velto
