// SPDX-License-Identifier: MIT
/* velto-view: the cairo backend, drawing on the surface of one of the
 * providers of viewer-cairo, and its annotation overlay. */
#include <stdio.h>

#include <velto/velto-cairo.h>

#include "viewer-cairo.h"
#include "viewer.h"

/* Set by --annotate: 0 off, 1 boxes and baselines, 2 also gravity. */
static int opt_annotate = 0;

// The state behind the instance pointer that the callbacks of veltocairo_viewer receive. The view
// owns the font map and the font options; the provider is reached through iface, with instance as
// the first argument of its backend calls.
typedef struct {
    const CairoViewerIface *iface;
    gpointer instance; /* the provider's */
    VeltoFontMap *fontmap;
    cairo_font_options_t *font_options;
} CairoView;

// Two handles on one drawing target: cairo draws through cairo_surface, while the provider's
// window and display code is given backend_surface. They are created and torn down together, in a
// fixed order.
typedef struct {
    gpointer backend_surface; /* the provider's: a cairo surface or a Pixmap */
    cairo_surface_t *cairo_surface;
} CairoViewSurface;

/* --------------------------------------------------- view and context */

static void set_hint_style(cairo_font_options_t *options, HintMode hinting)
{
    // Other hinting values fall through and leave the style that cairo_font_options_create chose,
    // which is cairo's default.
    if (hinting == HINT_NONE)
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    else if (hinting == HINT_FULL)
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
}

static gpointer veltocairo_view_create(const Viewer *klass)
{
    // g_slice_new does not clear the memory, so a field added to CairoView must also be set in
    // this function.
    CairoView *view = g_slice_new(CairoView);
    /* First: a vector output sets opt_dpi to 72 here. */
    view->instance = cairo_viewer_iface_create(&view->iface);
    view->fontmap = velto_cairo_font_map_new();
    velto_cairo_font_map_set_resolution(view->fontmap, opt_dpi);
    view->font_options = cairo_font_options_create();
    set_hint_style(view->font_options, opt_hinting);
    return view;
}

static void veltocairo_view_destroy(gpointer instance)
{
    CairoView *view = (CairoView *) instance;
    // The view itself goes last, because iface and instance are still read from it.
    // cairo_debug_reset_static_data requires that no cairo object is in use any more, so it has to
    // stay behind the release of the font options, the font map and the provider.
    cairo_font_options_destroy(view->font_options);
    g_object_unref(view->fontmap);
    view->iface->backend->destroy(view->instance);
    cairo_debug_reset_static_data();
    g_slice_free(CairoView, view);
}

static VeltoContext *veltocairo_view_get_context(gpointer instance)
{
    CairoView *view = (CairoView *) instance;
    // Makes a new context on each call, while the font map is shared by the whole view. Page
    // output gets its contexts through here too, so they carry the same resolution and hinting.
    VeltoContext *context = velto_font_map_create_context(view->fontmap);
    velto_cairo_context_set_font_options(context, view->font_options);
    return context;
}

/* ----------------------------------------------------------- surfaces */

static gpointer veltocairo_view_create_surface(gpointer instance, int width, int height)
{
    CairoView *view = (CairoView *) instance;
    // The size is checked before anything is allocated for the surface.
    cairo_viewer_iface_check_size(view->iface, view->instance, width, height);
    CairoViewSurface *surface = g_slice_new(CairoViewSurface);
    surface->backend_surface = view->iface->backend->create_surface(view->instance, width, height);
    surface->cairo_surface =
        view->iface->create_surface(view->instance, surface->backend_surface, width, height);
    // cairo's constructors report failure through the status of the object they return, not
    // through a null pointer, so the status is what must be tested.
    cairo_status_t status = cairo_surface_status(surface->cairo_surface);
    if (status != CAIRO_STATUS_SUCCESS)
        fail("Cannot create an image of %d x %d pixels: %s", width, height,
             cairo_status_to_string(status));
    return surface;
}

static void veltocairo_view_destroy_surface(gpointer instance, gpointer surface_)
{
    CairoView *view = (CairoView *) instance;
    CairoViewSurface *surface = (CairoViewSurface *) surface_;
    /* A vector document is written out here, so its write errors show
     * only now; the provider reports those of its file first. */
    cairo_surface_finish(surface->cairo_surface);
    // The provider may release its pixmap or surface now, because finishing has ended cairo's use
    // of it. The finished cairo surface is still a valid object that keeps its error status, so it
    // is read next and the reference dropped only after that.
    view->iface->backend->destroy_surface(view->instance, surface->backend_surface);
    cairo_status_t status = cairo_surface_status(surface->cairo_surface);
    if (status != CAIRO_STATUS_SUCCESS)
        fail("Cannot write the output: %s", cairo_status_to_string(status));
    cairo_surface_destroy(surface->cairo_surface);
    g_slice_free(CairoViewSurface, surface);
}

/* ---------------------------------------------------------- rendering */

static void transform_callback(VeltoContext *context, const VeltoMatrix *matrix, gpointer target,
                               gpointer data)
{
    // A null matrix stands for the identity; the render and measure functions use that to put a
    // new cairo context and the layout context in step before any output.
    cairo_t *cr = (cairo_t *) target;
    cairo_matrix_t m;
    /* cairo keeps yx before xy: the middle two change places. */
    if (matrix)
        cairo_matrix_init(&m, matrix->xx, matrix->yx, matrix->xy, matrix->yy, matrix->x0,
                          matrix->y0);
    else
        cairo_matrix_init_identity(&m);
    // This replaces the current matrix instead of multiplying into it, so earlier translations are
    // lost. The context is updated afterwards because it has to see the new matrix.
    cairo_set_matrix(cr, &m);
    velto_cairo_update_context(cr, context);
}

/* ---------------------------------------------------------- annotation */

typedef struct {
    double x, y, width, height;
} Box;

// Layout extents are in 1/1024 of a cairo unit: a width of 20480 becomes 20.0 and an x of -512
// becomes -0.5. Baselines are divided the same way in draw_baseline_arrows, so boxes and baselines
// line up.
static Box box_from_rectangle(const VeltoRectangle &r)
{
    return {r.x / 1024.0, r.y / 1024.0, r.width / 1024.0, r.height / 1024.0};
}

/* The logical box as (-1, -1) to (1, 1), centred on the origin. */
static void enter_box_space(cairo_t *cr, const Box &logical)
{
    // The last transformation applies to a point first: add 1, scale by half the size, then move
    // to the box's corner. With x = 10 and width = 200, -1 maps to 10, 0 to 110 and 1 to 210. The
    // caller saves and restores the matrix around this.
    cairo_translate(cr, logical.x, logical.y);
    cairo_scale(cr, logical.width * 0.5, logical.height * 0.5);
    cairo_translate(cr, 1.0, 1.0);
}

// The pattern's start is fully transparent and its end has an alpha of 0.15, so the direction in
// which the caller lays out the gradient decides where the tint is strongest.
static void add_gradient_stops(cairo_pattern_t *pattern, double r, double g, double b)
{
    cairo_pattern_add_color_stop_rgba(pattern, 0.0, r, g, b, 0.0);
    cairo_pattern_add_color_stop_rgba(pattern, 1.0, r, g, b, 0.15);
}

/* The strokes below are made after the box space is left, so their width
 * is the line width whatever the box's scale. */
static void stroke_rgba(cairo_t *cr, double r, double g, double b, double a)
{
    // Save and restore protect the caller's source colour. The path is not part of the saved
    // state: the stroke uses up the one the caller built.
    cairo_save(cr);
    cairo_set_source_rgba(cr, r, g, b, a);
    cairo_stroke(cr);
    cairo_restore(cr);
}

static void add_gravity_edges(cairo_t *cr)
{
    // In box space this runs from the top left corner (-1, -1) up to (0, -1.2) and down to the top
    // right corner (1, -1): a low roof on the box's upper edge. The path is left open.
    cairo_move_to(cr, -1.0, -1.0);
    cairo_rel_line_to(cr, 1.0, -0.2);
    cairo_rel_line_to(cr, 1.0, 0.2);
}

static void draw_gravity_mark(cairo_t *cr, const Box &logical, double rotation)
{
    cairo_save(cr);
    enter_box_space(cr, logical);
    // The origin is the box's centre, and the rotation happens before the box's scale takes
    // effect. A quarter turn therefore carries the tip from (0, -1.2) to (1.2, 0), on the right
    // edge whatever the box's proportions, and a half turn carries it to (0, 1.2), below the box.
    cairo_rotate(cr, rotation);

    add_gravity_edges(cr);
    cairo_close_path(cr);
    cairo_pattern_t *pattern = cairo_pattern_create_linear(0.0, -1.0, 0.0, -1.2);
    add_gradient_stops(pattern, 0.0, 0.0, 1.0);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    // cairo_set_source took its own reference, so this drops just the one from the pattern's
    // creation.
    cairo_pattern_destroy(pattern);

    // The fill consumed the path, so the edges are added again, this time without closing them:
    // the side along the box is not stroked. cairo_restore brings back the matrix but keeps the
    // path where it was placed.
    add_gravity_edges(cr);
    cairo_restore(cr);
    stroke_rgba(cr, 0.0, 0.0, 0.7, 0.2);
}

static void draw_downward_arrow(cairo_t *cr, const Box &logical)
{
    cairo_save(cr);
    enter_box_space(cr, logical);

    // Relative steps from (-0.4, -0.7): the shaft goes right to (0.4, -0.7) and down to (0.4,
    // 0.2), the head out to (0.8, 0.2), to its tip (0, 0.7), back to (-0.8, 0.2) and in to (-0.4,
    // 0.2). Closing the path draws the left side of the shaft.
    static const double steps[][2] = {
        {0.8, 0.0}, {0.0, 0.9}, {0.4, 0.0}, {-0.8, 0.5}, {-0.8, -0.5}, {0.4, 0.0},
    };
    cairo_move_to(cr, -0.4, -0.7);
    for (const auto &step : steps)
        cairo_rel_line_to(cr, step[0], step[1]);
    cairo_close_path(cr);

    cairo_pattern_t *pattern = cairo_pattern_create_linear(0.0, -0.7, 0.0, 0.7);
    add_gradient_stops(pattern, 0.0, 1.0, 0.0);
    cairo_set_source(cr, pattern);
    // The path is preserved because the whole closed outline is stroked below, unlike the gravity
    // mark, which strokes an open path of its own.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);

    stroke_rgba(cr, 0.0, 0.7, 0.0, 0.2);
}

/* A wedge along the baseline across the whole logical width, its tip at
 * the line's end side. */
static void draw_baseline_arrow(cairo_t *cr, const Box &logical, double baseline, gboolean rtl,
                                double lw)
{
    const double w = logical.width;
    cairo_save(cr);
    // With the origin at the middle of the width, the mirroring for right-to-left lines swaps the
    // two ends and still covers the same span.
    cairo_translate(cr, logical.x + w * 0.5, baseline);
    if (rtl)
        cairo_scale(cr, -1.0, 1.0);

    // Heights are in line widths and not in box units, so the arrow looks the same for tall and
    // flat boxes. From a tail 0.4 lw thick the shaft widens to lw at x = 0.4 w; there the head
    // opens to 3 lw and narrows to the tip at (0.5 w, 0).
    const double steps[][2] = {
        {0.9 * w, -0.3 * lw}, {0.0, -lw}, {0.1 * w, 1.5 * lw},
        {-0.1 * w, 1.5 * lw}, {0.0, -lw}, {-0.9 * w, -0.3 * lw},
    };
    cairo_move_to(cr, -0.5 * w, -0.2 * lw);
    for (const auto &step : steps)
        cairo_rel_line_to(cr, step[0], step[1]);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

static void draw_baseline_arrows(cairo_t *cr, VeltoLayout *layout, const Box &logical, double lw)
{
    cairo_save(cr);
    // Set once for all the arrows: draw_baseline_arrow fills with the current source and does not
    // choose a colour.
    cairo_set_source_rgba(cr, 1.0, 0.5, 0.0, 0.5);
    VeltoLayoutIter *iter = velto_layout_get_iter(layout);
    do {
        VeltoLayoutLine *line = velto_layout_iter_get_line(iter);
        double baseline = velto_layout_iter_get_baseline(iter) / 1024.0;
        // A missing line counts as left to right, and a direction other than LTR points the arrow
        // to the left.
        gboolean rtl = line && line->resolved_dir != VELTO_DIRECTION_LTR;
        draw_baseline_arrow(cr, logical, baseline, rtl, lw);
    } while (velto_layout_iter_next_line(iter));
    velto_layout_iter_free(iter);
    cairo_restore(cr);
}

/* Stroked just outside the box, so the stroke's inner edge lies on it. */
static void draw_box(cairo_t *cr, const Box &box, double lw, double r, double g, double b)
{
    cairo_save(cr);
    cairo_set_source_rgba(cr, r, g, b, 0.5);
    // With lw = 2, x = 10 and width = 100 the rectangle spans 9 to 111, and its stroke covers 8 to
    // 10 on the left and 110 to 112 on the right.
    cairo_rectangle(cr, box.x - lw / 2, box.y - lw / 2, box.width + lw, box.height + lw);
    cairo_stroke(cr);
    cairo_restore(cr);
}

static void draw_annotations(cairo_t *cr, VeltoLayout *layout, int level)
{
    // The line width in force on entry sizes the baseline arrows and box strokes. Coordinates are
    // relative to the layout's origin, so the caller must have translated there already.
    double lw = cairo_get_line_width(cr);
    VeltoRectangle ink_rect, logical_rect;
    velto_layout_get_extents(layout, &ink_rect, &logical_rect);
    Box ink = box_from_rectangle(ink_rect);
    Box logical = box_from_rectangle(logical_rect);

    /* An empty box would make the box space singular. */
    if (level == 2 && logical_rect.width != 0 && logical_rect.height != 0) {
        VeltoContext *context = velto_layout_get_context(layout);
        double rotation = velto_gravity_to_rotation(velto_context_get_gravity(context));
        draw_gravity_mark(cr, logical, rotation);
        draw_downward_arrow(cr, logical);
    }
    draw_baseline_arrows(cr, layout, logical, lw);
    draw_box(cr, logical, lw, 1.0, 0.0, 0.0);
    draw_box(cr, ink, lw, 0.0, 1.0, 0.0);
}

static void render_callback(VeltoLayout *layout, int x, int y, gpointer target, gpointer data)
{
    cairo_t *cr = (cairo_t *) target;
    /* The display state counts B presses; the remainder keeps the sign of
     * the sum, which is taken wide so that no --annotate value overflows. */
    int level = (int) (((gint64) GPOINTER_TO_INT(data) + opt_annotate) % 3);

    // The translation is undone at the end, so that the next layout's x and y are again measured
    // from the matrix set by transform_callback.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Two presses with --annotate=2 give 4 % 3 = 1, boxes and baselines. A sum of -1 gives level
    // -1, which is not 0 and not 2, so it draws the same as level 1. The annotation comes before
    // the text and ends up beneath it.
    if (level != 0)
        draw_annotations(cr, layout, level);
    // The translation already accounts for x and y. The move is needed because the annotation's
    // fills and strokes clear the path, and the current point with it.
    cairo_move_to(cr, 0.0, 0.0);
    velto_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

/* ---------------------------------------------------------------- pages */

static void line_callback(VeltoLayoutLine *line, double x, double y, gpointer target, gpointer data)
{
    cairo_t *cr = (cairo_t *) target;
    // Lines that arrive singly are drawn without annotation, which render_callback alone adds.
    cairo_move_to(cr, x, y);
    velto_cairo_show_layout_line(cr, line);
}

static void begin_page(CairoView *view, cairo_t *cr)
{
    view->iface->paint_background(view, cr);
    // Set after the background is painted, so that the text blends over it in the foreground
    // colour whatever operator and source the painting left behind. The option values are 16-bit
    // channels: 65535 becomes 1.0.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(cr, opt_fg_color.red / 65535.0, opt_fg_color.green / 65535.0,
                          opt_fg_color.blue / 65535.0, opt_fg_alpha / 65535.0);
}

// Lives on the stack of veltocairo_view_render, so pointers to it are valid only while
// do_page_output runs.
typedef struct {
    CairoView *view;
    cairo_t *cr;
} PageTarget;

static void page_callback(gpointer target, gpointer data)
{
    PageTarget *page = (PageTarget *) data;
    // Emits the finished page and prepares the next one. The first page does not pass through
    // here: veltocairo_view_render calls begin_page for it.
    cairo_show_page(page->cr);
    begin_page(page->view, page->cr);
}

static VeltoContext *page_context_callback(gpointer data)
{
    PageTarget *page = (PageTarget *) data;
    return veltocairo_view_get_context(page->view);
}

/* The pages' own callbacks take the page target as their data. */
static void page_render_callback(VeltoLayout *layout, int x, int y, gpointer target, gpointer data)
{
    // The data here is a PageTarget pointer, which render_callback would read as a count of key
    // presses. Passing NULL makes that count 0, so --annotate alone sets the level on pages.
    render_callback(layout, x, y, target, NULL);
}

static void veltocairo_view_render(gpointer instance, gpointer surface_, VeltoContext *context,
                                   int *width, int *height, gpointer state)
{
    CairoView *view = (CairoView *) instance;
    CairoViewSurface *surface = (CairoViewSurface *) surface_;
    g_assert(surface);

    cairo_t *cr = cairo_create(surface->cairo_surface);
    // Done before any layout is made, so that text is measured with the settings of the surface it
    // will be drawn on.
    transform_callback(context, NULL, cr, state);
    begin_page(view, cr);
    if (page_output()) {
        PageTarget page = {view, cr};
        const PageCallbacks callbacks = {
            .render = page_render_callback,
            .line = line_callback,
            .page = page_callback,
            .transform = transform_callback,
            .context = page_context_callback,
            .target = cr,
            .data = &page,
        };
        do_page_output(context, &callbacks, width, height);
    } else {
        // The display state travels as the callback data and reaches render_callback, which takes
        // the annotation level from it.
        do_output(context, render_callback, transform_callback, cr, state, width, height);
    }
    cairo_destroy(cr);
    /* Without RENDER, cairo draws an X pixmap in memory and sends it to
     * the server only when flushed: core requests that read the pixmap
     * (the window's copies) would see what it held before. */
    cairo_surface_flush(surface->cairo_surface);
}

/* Measures the output as the sizing render of an image does, without
 * drawing: the context gets the font options of an image surface. */
void veltocairo_view_measure(gpointer instance, VeltoContext *context, int *width, int *height)
{
    // One pixel is enough, since do_output is given no render callback.
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t *cr = cairo_create(surface);
    transform_callback(context, NULL, cr, NULL);
    do_output(context, NULL, transform_callback, cr, NULL, width, height);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

/* -------------------------------------------------------------- output */

static cairo_status_t write_func(void *closure, const unsigned char *data, unsigned int length)
{
    FILE *stream = (FILE *) closure;
    // With an item size of 1, fwrite returns the number of bytes written, so a short write shows
    // up as a smaller count. The status returned here makes cairo stop and is handed back by the
    // PNG writer.
    if (fwrite(data, 1, length, stream) != length)
        return CAIRO_STATUS_WRITE_ERROR;
    return CAIRO_STATUS_SUCCESS;
}

static void veltocairo_view_write(gpointer instance, gpointer surface_, FILE *stream, int width,
                                  int height)
{
    CairoViewSurface *surface = (CairoViewSurface *) surface_;
    // The image's size comes from the surface itself; the width and height arguments are not used.
    cairo_status_t status =
        cairo_surface_write_to_png_stream(surface->cairo_surface, write_func, stream);
    /* A failed write leaves the stream's error flag set: the caller, who
     * knows the file, reports it. */
    if (status == CAIRO_STATUS_SUCCESS || (status == CAIRO_STATUS_WRITE_ERROR && ferror(stream)))
        return;
    fail("Cannot write the PNG image: %s", cairo_status_to_string(status));
}

// FALSE means that the surface is not of the supported kind: nothing was written and *error is
// untouched, so the caller can still use the general writer. TRUE means that the writer ran, with
// its result in *error.
gboolean veltocairo_view_write_fast(gpointer surface_, FILE *stream, int *error)
{
    CairoViewSurface *surface = (CairoViewSurface *) surface_;
    cairo_surface_t *image = surface->cairo_surface;
    // The type is tested first because the format and pixel accessors below apply to image
    // surfaces. The format must be ARGB32 since the raw rows are handed over as they are.
    if (cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32)
        return FALSE;
    // cairo requires a flush before a surface's pixels are read directly, so that pending drawing
    // has reached them.
    cairo_surface_flush(image);
    *error = png_write_argb32(
        stream, cairo_image_surface_get_data(image), cairo_image_surface_get_width(image),
        cairo_image_surface_get_height(image), cairo_image_surface_get_stride(image));
    return TRUE;
}

/* ------------------------------------------------------------- window */

static gpointer veltocairo_view_create_window(gpointer instance, const char *title, int width,
                                              int height)
{
    CairoView *view = (CairoView *) instance;
    // A provider without windows leaves this entry null, and the caller gets NULL for the window.
    // The destroy and display functions do not test their entries, so they rely on a window having
    // been created here.
    if (!view->iface->backend->create_window)
        return NULL;
    return view->iface->backend->create_window(view->instance, title, width, height);
}

static void veltocairo_view_destroy_window(gpointer instance, gpointer window)
{
    CairoView *view = (CairoView *) instance;
    view->iface->backend->destroy_window(view->instance, window);
}

static gpointer veltocairo_view_display(gpointer instance, gpointer surface_, gpointer window,
                                        int width, int height, gpointer state)
{
    CairoView *view = (CairoView *) instance;
    CairoViewSurface *surface = (CairoViewSurface *) surface_;
    /* The loop copies the pixmap to the window with core requests. */
    cairo_surface_flush(surface->cairo_surface);
    // The provider gets its own surface handle and not cairo's, which is why cairo's drawing has
    // to be flushed into it first.
    return view->iface->backend->display(view->instance, surface->backend_surface, window, width,
                                         height, state);
}

/* ------------------------------------------------------------ options */

static GOptionGroup *veltocairo_view_get_option_group(const Viewer *klass)
{
    // GLib stores the parsed number straight into opt_annotate. Any integer is accepted, because
    // render_callback reduces the sum modulo 3.
    static const GOptionEntry entries[] = {
        {"annotate", 0, 0, G_OPTION_ARG_INT, &opt_annotate, "Annotate the output", "1 or 2"},
        {NULL},
    };
    GOptionGroup *group = g_option_group_new(
        "cairo", "Cairo backend options:", "Options understood by the cairo backend", NULL, NULL);
    g_option_group_add_entries(group, entries);
    // The providers' options join the same group, so they are listed together with --annotate
    // under the cairo backend.
    cairo_viewer_add_options(group);
    return group;
}

// The functions above are mostly static and are reached through this table.
// veltocairo_view_measure and veltocairo_view_write_fast are not in it and have to be called by
// name. A const object in C++ has internal linkage unless declared extern.
extern const Viewer veltocairo_viewer = {
    .name = "VeltoCairo",
    .id = "cairo",
    .output_suffix = "png",
    .create = veltocairo_view_create,
    .destroy = veltocairo_view_destroy,
    .get_context = veltocairo_view_get_context,
    .create_surface = veltocairo_view_create_surface,
    .destroy_surface = veltocairo_view_destroy_surface,
    .render = veltocairo_view_render,
    .write = veltocairo_view_write,
    .create_window = veltocairo_view_create_window,
    .destroy_window = veltocairo_view_destroy_window,
    .display = veltocairo_view_display,
    .get_option_group = veltocairo_view_get_option_group,
};
