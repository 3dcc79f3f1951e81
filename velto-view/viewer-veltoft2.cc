// SPDX-License-Identifier: MIT
/* velto-view: the FreeType bitmap backend.  Renders black text on white
 * into an 8-bit grey bitmap and writes it as a binary PGM (P5). */
#include "viewer.h"

#include <string.h>

#include <fontconfig/fontconfig.h>
#include <velto/velto-ft2.h>

/* Not static: the unit tests call it with their own patterns. */
void substitute_func(void *data_pattern, gpointer data)
{
    if (opt_hinting == HINT_DEFAULT)
        return;
    FcPattern *pattern = static_cast<FcPattern *>(data_pattern);
    FcPatternDel(pattern, FC_HINTING);
    FcPatternAddBool(pattern, FC_HINTING, opt_hinting != HINT_NONE);
    FcPatternDel(pattern, FC_AUTOHINT);
    FcPatternAddBool(pattern, FC_AUTOHINT, opt_hinting == HINT_AUTO);
}

static gpointer veltoft2_view_create(const Viewer *viewer)
{
    VeltoFontMap *fontmap = velto_ft2_font_map_new();
    velto_ft2_font_map_set_resolution(fontmap, (double) opt_dpi, (double) opt_dpi);
    velto_ft2_font_map_set_default_substitute(fontmap, substitute_func, NULL, NULL);
    return fontmap;
}

static void veltoft2_view_destroy(gpointer instance)
{
    g_object_unref(instance);
}

static VeltoContext *veltoft2_view_get_context(gpointer instance)
{
    return velto_font_map_create_context(static_cast<VeltoFontMap *>(instance));
}

/* Rows are padded to a multiple of 4 bytes. */
static gint64 bitmap_pitch(int width)
{
    return ((gint64) width + 3) & ~(gint64) 3;
}

static int bitmap_size(const FT_Bitmap *bitmap)
{
    return bitmap->pitch * (int) bitmap->rows;
}

static gpointer veltoft2_view_create_surface(gpointer instance, int width, int height)
{
    /* The byte count is a signed 32-bit value: refuse what it cannot hold
     * rather than allocate a short buffer. */
    if (width < 0 || height < 0)
        fail("Invalid image size %d x %d", width, height);
    if (bitmap_pitch(width) * height > G_MAXINT32)
        fail("Image size %d x %d is too large", width, height);

    FT_Bitmap *bitmap = g_slice_new0(FT_Bitmap);
    bitmap->width = (unsigned) width;
    bitmap->pitch = (int) bitmap_pitch(width);
    bitmap->rows = (unsigned) height;
    bitmap->buffer = static_cast<unsigned char *>(g_malloc0((gsize) bitmap_size(bitmap)));
    bitmap->num_grays = 256;
    bitmap->pixel_mode = FT_PIXEL_MODE_GRAY;
    bitmap->palette_mode = 0;
    bitmap->palette = NULL;
    return bitmap;
}

static void veltoft2_view_destroy_surface(gpointer instance, gpointer surface)
{
    FT_Bitmap *bitmap = static_cast<FT_Bitmap *>(surface);
    g_free(bitmap->buffer);
    g_slice_free(FT_Bitmap, bitmap);
}

static void render_callback(VeltoLayout *layout, int x, int y, gpointer target, gpointer data)
{
    velto_ft2_render_layout(static_cast<FT_Bitmap *>(target), layout, x, y);
}

static void veltoft2_view_render(gpointer instance, gpointer surface, VeltoContext *context,
                                 int *width, int *height, gpointer state)
{
    FT_Bitmap *bitmap = static_cast<FT_Bitmap *>(surface);
    int size = bitmap_size(bitmap);

    if (size > 0)
        memset(bitmap->buffer, 0, (size_t) size);
    do_output(context, render_callback, NULL, bitmap, state, width, height);
    /* The library leaves ink coverage; the image shows ink as black. */
    for (int i = 0; i < size; i++)
        bitmap->buffer[i] = (unsigned char) (255 - bitmap->buffer[i]);
}

static void veltoft2_view_write(gpointer instance, gpointer surface, FILE *stream, int width,
                                int height)
{
    FT_Bitmap *bitmap = static_cast<FT_Bitmap *>(surface);
    g_assert(width >= 0 && height >= 0);
    g_assert((unsigned) width <= bitmap->width && (unsigned) height <= bitmap->rows);

    fprintf(stream, "P5\n%d %d\n255\n", width, height);
    if (width == 0)
        return;
    for (int row = 0; row < height; row++)
        fwrite(bitmap->buffer + (gsize) row * (gsize) bitmap->pitch, 1, (size_t) width, stream);
}

extern const Viewer veltoft2_viewer = {
    .name = "VeltoFT2",
    .id = "ft2",
    .output_suffix = ".pgm",
    .create = veltoft2_view_create,
    .destroy = veltoft2_view_destroy,
    .get_context = veltoft2_view_get_context,
    .create_surface = veltoft2_view_create_surface,
    .destroy_surface = veltoft2_view_destroy_surface,
    .render = veltoft2_view_render,
    .write = veltoft2_view_write,
    /* No window: the program shows the PGM through ImageMagick display.
     * No options. */
};
