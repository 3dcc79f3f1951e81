// Weak placeholders so everything links while the library grows;
// each real definition overrides its placeholder.
#include <velto/velto-xft.h>
extern "C" {
__attribute__((weak)) VeltoFontMap * velto_xft_get_font_map(Display *display, int screen) { return nullptr;}
__attribute__((weak)) void velto_xft_set_default_substitute(Display *display, int screen, VeltoSubstituteFunc func, gpointer data, GDestroyNotify notify) {}
__attribute__((weak)) void velto_xft_shutdown_display(Display *display, int screen) {}
__attribute__((weak)) void velto_xft_render_layout(XftDraw *draw, XftColor *color, VeltoLayout *layout, int x, int y) {}
}
