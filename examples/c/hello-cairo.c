// SPDX-License-Identifier: MIT
/* Lays a paragraph out with Velto and draws it into a PNG file with cairo.
 *
 * Built with CMake (see CMakeLists.txt here) or with pkg-config:
 *   cc hello-cairo.c $(pkg-config --cflags --libs velto-cairo) -o hello-cairo
 * Run: ./hello-cairo out.png
 */
#include <velto/velto-cairo.h>

#include <stdio.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 1;
    }

    VeltoFontMap *fontmap = velto_cairo_font_map_new();
    VeltoContext *context = velto_font_map_create_context(fontmap);
    VeltoLayout *layout = velto_layout_new(context);
    VeltoFontDescription *desc = velto_font_description_from_string("Sans 16");
    velto_layout_set_font_description(layout, desc);
    velto_font_description_free(desc);
    velto_layout_set_markup(layout, "Hello from <b>Velto</b>, wrapped at 200 pixels and centred.",
                            -1);
    velto_layout_set_width(layout, 200 * VELTO_SCALE);
    velto_layout_set_alignment(layout, VELTO_ALIGN_CENTER);

    int width, height;
    velto_layout_get_pixel_size(layout, &width, &height);
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 220, height + 20);
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, 10, 10);
    velto_cairo_show_layout(cr, layout);
    cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);

    printf("%d lines, %d x %d pixels\n", velto_layout_get_line_count(layout), width, height);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(layout);
    g_object_unref(context);
    g_object_unref(fontmap);
    if (status != CAIRO_STATUS_SUCCESS) {
        fprintf(stderr, "%s: %s\n", argv[1], cairo_status_to_string(status));
        return 1;
    }
    return 0;
}
