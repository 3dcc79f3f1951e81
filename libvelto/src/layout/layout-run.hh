// SPDX-License-Identifier: MIT
// The public runs of a layout (layout-run.cc): a run of a positioned line
// as VeltoLayoutRun, its glyphs as drawing places them.
#pragma once

#include "layout/layout-internal.hh"

namespace velto {

// A new run (one reference) with a copy of run's glyphs and a reference to
// its font.
VeltoLayoutRun *layout_run_new(LayoutImpl *impl, const Run &run);

} // namespace velto
