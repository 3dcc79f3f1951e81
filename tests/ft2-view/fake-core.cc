// SPDX-License-Identifier: MIT
#include "fake-core.h"

#include <stdarg.h>
#include <stdlib.h>

// Gives backend code the globals and functions it links against, with a do_output that records its
// calls. The call list and the reset values are process-wide, so a test should call reset before
// it counts calls.
Settings command_line_settings;
// Each thread gets its own pointer, yet all of them begin at the same settings object.
thread_local Settings *viewer_settings = &command_line_settings;
thread_local gboolean viewer_job_thread = FALSE;

namespace fake {

std::vector<OutputCall> output_calls;
std::function<void(const OutputCall &, int *, int *)> on_output;
int out_width, out_height;

void reset()
{
    opt_dpi = 96;
    opt_hinting = HINT_DEFAULT;
    opt_fg_color = {0, 0, 0};
    opt_fg_alpha = 65535;
    opt_bg_color = {65535, 65535, 65535};
    opt_bg_alpha = 65535;
    output_calls.clear();
    out_width = 1;
    out_height = 1;
    // An empty function tests false, so do_output then skips the hook.
    on_output = nullptr;
}

} // namespace fake

void fail(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fputs("velto-view: ", stderr);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
    exit(1);
}

void do_output(VeltoContext *context, RenderCallback render_cb, TransformCallback transform_cb,
               gpointer target, gpointer data, int *width_out, int *height_out)
{
    fake::OutputCall call = {context, render_cb, transform_cb, target, data};
    fake::output_calls.push_back(call);
    if (fake::on_output)
        fake::on_output(call, width_out, height_out);
    if (width_out)
        *width_out = fake::out_width;
    if (height_out)
        *height_out = fake::out_height;
}
