// SPDX-License-Identifier: MIT
// The argument checks of VeltoLayout's entry points, shared by the
// files that implement them (layout.cc, layout-text.cc,
// layout-settings.cc).
#pragma once

#include "layout/layout-internal.hh"

#define CHECK_LAYOUT(layout, ...) g_return_val_if_fail(VELTO_IS_LAYOUT(layout), __VA_ARGS__)
#define CHECK_LAYOUT_VOID(layout) g_return_if_fail(VELTO_IS_LAYOUT(layout))
