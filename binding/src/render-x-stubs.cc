// Weak placeholders so everything links while the library grows;
// each real definition overrides its placeholder.
#include <velto/velto-x.h>
extern "C" {
__attribute__((weak)) VeltoFontMap * velto_x_font_map_for_display(Display *display) { return nullptr;}
__attribute__((weak)) void velto_x_render_layout(Display *display, Drawable drawable, GC gc, VeltoLayout *layout, int x, int y) {}
__attribute__((weak)) void velto_x_shutdown_display(Display *display) {}
}
