// SPDX-License-Identifier: MIT
// The paragraph edit stage (paragraph-edit.cc): an edit laid out inside
// its paragraph.
#pragma once

#include "layout/layout-internal.hh"

namespace velto {

// Lays out paragraph pi (current, its lines those of the last pass) for
// the edit since the last pass (impl->edit_*), which lies inside it, by
// laying out again only the stretch around the edit, with the result of
// laying out the whole paragraph.  On success the paragraph, its items and
// its lines are current and placed from its top; *dy is what its height
// grew by and *dlines the number of lines it gained; the paragraphs after
// it are the caller's.  False, with nothing changed, where the edit must
// be laid out with the whole paragraph.
bool edit_inside_paragraph(LayoutImpl *impl, size_t pi, int *dy, int *dlines);

} // namespace velto
