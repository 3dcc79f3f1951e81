// SPDX-License-Identifier: MIT
/* velto-view: the cairo backend's surface providers. */
#include "viewer-cairo.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <cairo-xlib.h>

#include "viewer-x.h"

/* ------------------------------------------------------- shared parts */

static cairo_surface_t *cairo_view_iface_create_surface(gpointer instance, gpointer surface,
                                                        int width, int height)
{
    return cairo_surface_reference((cairo_surface_t *) surface);
}

static void set_source_background(cairo_t *cr)
{
    cairo_set_source_rgba(cr, opt_bg_color.red / 65535.0, opt_bg_color.green / 65535.0,
                          opt_bg_color.blue / 65535.0, opt_bg_alpha / 65535.0);
}

static void paint_white(cairo_t *cr)
{
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
}

/* ---------------------------------------------------- the vector file */

typedef cairo_surface_t *(*SurfaceConstructor)(const char *filename, double width_in_points,
                                               double height_in_points);

typedef struct {
    const char *filename; /* taken over from opt_output, owned by the settings */
    SurfaceConstructor surface_constructor;
} VectorFileTarget;

/* The file a vector surface writes to.  Cairo writes through our stream
 * function rather than opening the name itself: by name, cairo's PDF
 * surface loses the errors of its last writes, so a full disk would look
 * like success. */
typedef struct {
    OutputFile *file; /* NULL once the provider has taken it */
    int error;        /* errno of the first failed write, or 0 */
} VectorStream;

static const cairo_user_data_key_t vector_stream_key = {};

static cairo_status_t write_vector_stream(void *closure, const unsigned char *data,
                                          unsigned int length)
{
    VectorStream *stream = (VectorStream *) closure;
    if (fwrite(data, 1, length, output_file_get_stream(stream->file)) == length)
        return CAIRO_STATUS_SUCCESS;
    if (!stream->error)
        stream->error = errno ? errno : EIO;
    return CAIRO_STATUS_WRITE_ERROR;
}

static void free_vector_stream(void *data)
{
    VectorStream *stream = (VectorStream *) data;
    if (stream->file)
        output_file_discard(stream->file);
    g_slice_free(VectorStream, stream);
}

typedef cairo_surface_t *(*StreamSurfaceConstructor)(cairo_write_func_t write_func, void *closure,
                                                     double width_in_points,
                                                     double height_in_points);

/* A surface writing to a new output file of the name (see
 * cairo_vector_view_destroy_surface for its end). */
static cairo_surface_t *create_surface_on_file(StreamSurfaceConstructor constructor,
                                               const char *filename, double width, double height)
{
    OutputFile *file = output_file_open(filename);
    if (!file)
        fail("Cannot open output file %s: %s", filename, g_strerror(errno));
    VectorStream *stream = g_slice_new(VectorStream);
    stream->file = file;
    stream->error = 0;
    cairo_surface_t *surface = constructor(write_vector_stream, stream, width, height);
    cairo_status_t status =
        cairo_surface_set_user_data(surface, &vector_stream_key, stream, free_vector_stream);
    if (status != CAIRO_STATUS_SUCCESS)
        fail("Cannot open output file %s: %s", filename, cairo_status_to_string(status));
    return surface;
}

static cairo_surface_t *svg_surface_create_on_file(const char *filename, double width_in_points,
                                                   double height_in_points)
{
    return create_surface_on_file(cairo_svg_surface_create_for_stream, filename, width_in_points,
                                  height_in_points);
}

static cairo_surface_t *pdf_surface_create_on_file(const char *filename, double width_in_points,
                                                   double height_in_points)
{
    cairo_surface_t *surface = create_surface_on_file(cairo_pdf_surface_create_for_stream, filename,
                                                      width_in_points, height_in_points);
    char *title = get_options_string();
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR,
                                   "velto-view " VIEWER_VELTO_VERSION_STRING);
    g_free(title);
    return surface;
}

static cairo_surface_t *ps_surface_create_on_file(const char *filename, double width_in_points,
                                                  double height_in_points)
{
    return create_surface_on_file(cairo_ps_surface_create_for_stream, filename, width_in_points,
                                  height_in_points);
}

static cairo_surface_t *_cairo_eps_surface_create(const char *filename, double width_in_points,
                                                  double height_in_points)
{
    cairo_surface_t *surface =
        ps_surface_create_on_file(filename, width_in_points, height_in_points);
    cairo_ps_surface_set_eps(surface, TRUE);
    return surface;
}

typedef struct {
    const char *extension;
    SurfaceConstructor constructor;
    int min_side; /* in points: 0 where the format holds a page of no width or height */
} VectorFormat;

static const VectorFormat vector_formats[] = {
    {"svg", svg_surface_create_on_file, 0},
    {"pdf", pdf_surface_create_on_file, 1},
    {"ps", ps_surface_create_on_file, 1},
    {"eps", _cairo_eps_surface_create, 0},
};

static const VectorFormat *find_vector_format(const char *filename)
{
    const char *dot = filename ? strrchr(filename, '.') : NULL;
    if (!dot)
        return NULL;
    for (const auto &format : vector_formats)
        if (strcasecmp(dot + 1, format.extension) == 0)
            return &format;
    return NULL;
}

/* The document of the last surface, complete and closed: it goes under
 * the output name when the program is done with the provider.  The sizing
 * pass writes one too, which the next surface's replaces, so the name
 * never holds a page of the wrong size. */
static OutputFile *finished_output;

static gpointer cairo_vector_view_create(const Viewer *klass)
{
    const VectorFormat *format = find_vector_format(opt_output);
    if (!format)
        return NULL;

    VectorFileTarget *target = (VectorFileTarget *) g_slice_alloc(sizeof(VectorFileTarget));
    target->filename = opt_output;
    target->surface_constructor = format->constructor;
    opt_output = NULL;
    opt_dpi = 72;
    return target;
}

static void cairo_vector_view_destroy(gpointer instance)
{
    VectorFileTarget *target = (VectorFileTarget *) instance;
    if (finished_output) {
        int error = output_file_commit(finished_output);
        finished_output = NULL;
        if (error)
            fail("Cannot write output file %s: %s", target->filename, g_strerror(error));
    }
    g_slice_free1(sizeof(VectorFileTarget), instance);
}

static gpointer cairo_vector_view_create_surface(gpointer instance, int width, int height)
{
    VectorFileTarget *target = (VectorFileTarget *) instance;
    if (finished_output) {
        output_file_discard(finished_output);
        finished_output = NULL;
    }
    /* A page has the size asked for, not one rounded to whole points. */
    double page_width = page_output() ? opt_page_width : width;
    double page_height = page_output() ? opt_page_height : height;
    cairo_surface_t *surface =
        target->surface_constructor(target->filename, page_width, page_height);
    cairo_status_t status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        fail("Cannot open output file %s: %s", target->filename, cairo_status_to_string(status));
    return surface;
}

/* The cairo viewer has finished the surface: the document is all in the
 * stream now, and what is still buffered must reach the file.  The file
 * stays open: the sizing pass's document is thrown away without being
 * synced to the disk, the last one is synced and closed when committed. */
static void cairo_vector_view_destroy_surface(gpointer instance, gpointer surface)
{
    VectorFileTarget *target = (VectorFileTarget *) instance;
    VectorStream *stream = (VectorStream *) cairo_surface_get_user_data((cairo_surface_t *) surface,
                                                                        &vector_stream_key);
    if (stream && stream->file) {
        OutputFile *file = stream->file;
        stream->file = NULL;
        int error = stream->error ? stream->error : flush_stream(output_file_get_stream(file));
        if (error) {
            output_file_discard(file);
            fail("Cannot write output file %s: %s", target->filename, g_strerror(error));
        }
        finished_output = file;
    }
    cairo_surface_destroy((cairo_surface_t *) surface);
}

static void cairo_vector_view_iface_paint_background(gpointer view, cairo_t *cr)
{
    /* With --runs every rendering draws on the same page: a clear drops
     * what earlier ones recorded, and adds nothing to a fresh page. */
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    if (!opt_bg_set)
        return;
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    set_source_background(cr);
    cairo_paint(cr);
}

static const Viewer cairo_vector_viewer = {
    /* Not selectable; the cairo viewer's context and render; cairo writes the file. */
    .name = "CairoFile",
    .create = cairo_vector_view_create,
    .destroy = cairo_vector_view_destroy,
    .create_surface = cairo_vector_view_create_surface,
    .destroy_surface = cairo_vector_view_destroy_surface,
};

static const CairoViewerIface cairo_vector_viewer_iface = {
    .backend = &cairo_vector_viewer,
    .create_surface = cairo_view_iface_create_surface,
    .paint_background = cairo_vector_view_iface_paint_background,
};

/* ---------------------------------------------------------- X pixmap */

static cairo_surface_t *cairo_x_view_iface_create_surface(gpointer instance, gpointer surface,
                                                          int width, int height)
{
    XView *x = (XView *) instance;
    return cairo_xlib_surface_create(x->display, X_VIEW_XID(surface),
                                     DefaultVisual(x->display, x->screen), width, height);
}

static void cairo_x_view_iface_paint_background(gpointer view, cairo_t *cr)
{
    paint_white(cr);
    if (!opt_bg_set)
        return;
    /* Over the white: a window shows no transparency. */
    set_source_background(cr);
    cairo_paint(cr);
}

static const CairoViewerIface cairo_x_viewer_iface = {
    .backend = &x_viewer,
    .create_surface = cairo_x_view_iface_create_surface,
    .paint_background = cairo_x_view_iface_paint_background,
};

/* --------------------------------------------------- in-memory image */

static gpointer cairo_image_view_create(const Viewer *klass)
{
    return NULL;
}

static void cairo_image_view_destroy(gpointer instance) {}

static gpointer cairo_image_view_create_surface(gpointer instance, int width, int height)
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t *cr = cairo_create(surface);
    paint_white(cr);
    cairo_destroy(cr);
    return surface;
}

static void cairo_image_view_destroy_surface(gpointer instance, gpointer surface)
{
    cairo_surface_destroy((cairo_surface_t *) surface);
}

static void cairo_image_view_iface_paint_background(gpointer view, cairo_t *cr)
{
    paint_white(cr);
    if (!opt_bg_set)
        return;
    /* Replacing the white keeps the background's alpha in the PNG. */
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    set_source_background(cr);
    cairo_paint(cr);
}

static const Viewer cairo_image_viewer = {
    /* Not selectable; the cairo viewer's context, render and PNG writer. */
    .name = "CairoImage",
    .create = cairo_image_view_create,
    .destroy = cairo_image_view_destroy,
    .create_surface = cairo_image_view_create_surface,
    .destroy_surface = cairo_image_view_destroy_surface,
};

static const CairoViewerIface cairo_image_viewer_iface = {
    .backend = &cairo_image_viewer,
    .create_surface = cairo_view_iface_create_surface,
    .paint_background = cairo_image_view_iface_paint_background,
};

/* ---------------------------------------------------- the choice */

gpointer cairo_viewer_iface_create(const CairoViewerIface **iface)
{
    *iface = &cairo_vector_viewer_iface;
    gpointer instance = cairo_vector_viewer.create(&cairo_vector_viewer);
    if (instance)
        return instance;

    if (opt_display) {
        *iface = &cairo_x_viewer_iface;
        return x_viewer.create(&x_viewer);
    }

    *iface = &cairo_image_viewer_iface;
    return cairo_image_viewer.create(&cairo_image_viewer);
}

/* Beyond cairo's largest image and X surface; also keeps an X pixmap's
 * 16-bit sizes from wrapping. */
static const int max_surface_side = 32767;

static bool size_within(int width, int height, int min_side)
{
    return width >= min_side && height >= min_side && width <= max_surface_side &&
           height <= max_surface_side;
}

void cairo_viewer_iface_check_size(const CairoViewerIface *iface, gpointer instance, int width,
                                   int height)
{
    /* With display on, a page is shown through ImageMagick's display, as
     * PNG: then it is an image like the others. */
    if (iface == &cairo_vector_viewer_iface && !opt_display) {
        const VectorFileTarget *target = (const VectorFileTarget *) instance;
        int min_side = find_vector_format(target->filename)->min_side;
        if (height > max_surface_side && size_within(width, 1, min_side))
            fail("Cannot create a page of %d x %d points (each side must be %d to %d): "
                 "write a long text as pages with --page-size",
                 width, height, min_side, max_surface_side);
        if (!size_within(width, height, min_side))
            fail("Cannot create a page of %d x %d points (each side must be %d to %d)", width,
                 height, min_side, max_surface_side);
        return;
    }
    int min_side = iface == &cairo_image_viewer_iface && !opt_output && !opt_display ? 0 : 1;
    if (!size_within(width, height, min_side))
        fail("Cannot create an image of %d x %d pixels (each side must be %d to %d)", width, height,
             min_side, max_surface_side);
}

void cairo_viewer_add_options(GOptionGroup *group) {}
