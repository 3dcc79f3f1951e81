// SPDX-License-Identifier: MIT
// The ink stage (ink.cc): ink rectangles of lines and layouts.
#pragma once

#include "layout/layout-internal.hh"

namespace velto {

// The ink rectangle of a positioned line, relative to its start on the
// baseline (see Line::ink), and of the whole layout in layout
// coordinates; measured on first use.
const VeltoRectangle &line_ink(LayoutImpl *impl, Line &line);
const VeltoRectangle &layout_ink(LayoutImpl *impl);

} // namespace velto
