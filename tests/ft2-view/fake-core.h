// SPDX-License-Identifier: MIT
/* A stand-in for the viewer core, so that backend units can be tested
 * alone: the settings they read, fail, and a do_output that records its
 * calls and lets each test decide what "drawing" does. */
#pragma once

#include <functional>
#include <vector>

#include "viewer.h"

namespace fake {

struct OutputCall {
    VeltoContext *context;
    RenderCallback render_cb;
    TransformCallback transform_cb;
    gpointer target;
    gpointer data;
};

/* Every do_output call since reset(). */
extern std::vector<OutputCall> output_calls;
/* What do_output does after recording; by default it reports out_width x
 * out_height. */
extern std::function<void(const OutputCall &call, int *width, int *height)> on_output;
extern int out_width, out_height;

/* Restores the settings' defaults and forgets the calls. */
void reset();

} // namespace fake
