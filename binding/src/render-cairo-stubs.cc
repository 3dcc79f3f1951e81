// Weak placeholders so everything links while the library grows;
// each real definition overrides its placeholder.
#include <velto/velto-cairo.h>
extern "C" {
// Each function ignores its arguments and does nothing, or returns null or zero, so a program
// linked with these alone starts but draws no text. Signatures and C linkage must match the real
// definitions in render-cairo.cc, because the linker pairs them by symbol name.
__attribute__((weak)) VeltoFontMap * velto_cairo_font_map_new(void) { return nullptr;}
__attribute__((weak)) void velto_cairo_font_map_set_resolution(VeltoFontMap *fontmap, double dpi) {}
__attribute__((weak)) double velto_cairo_font_map_get_resolution(VeltoFontMap *fontmap) { return (double) 0;}
__attribute__((weak)) void velto_cairo_context_set_font_options(VeltoContext *context, const cairo_font_options_t *options) {}
__attribute__((weak)) const cairo_font_options_t * velto_cairo_context_get_font_options(VeltoContext *context) { return nullptr;}
__attribute__((weak)) void velto_cairo_update_context(cairo_t *cr, VeltoContext *context) {}
__attribute__((weak)) VeltoLayout * velto_cairo_create_layout(cairo_t *cr) { return nullptr;}
__attribute__((weak)) void velto_cairo_show_layout(cairo_t *cr, VeltoLayout *layout) {}
}
