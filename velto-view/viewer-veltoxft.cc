// SPDX-License-Identifier: MIT
/* velto-view: the Xft backend.  Honours the colour settings, alpha
 * included, and draws transformed text. */
#include "viewer-x.h"

#include <fontconfig/fontconfig.h>
#include <velto/velto-xft.h>

namespace {

struct DrawTarget {
    XftDraw *draw;
    XftColor color; /* the text colour, with its alpha */
};

} // namespace

static void default_substitute(void *data_pattern, gpointer data)
{
    FcPattern *pattern = static_cast<FcPattern *>(data_pattern);
    FcPatternDel(pattern, FC_DPI);
    FcPatternAddInteger(pattern, FC_DPI, opt_dpi);
    if (opt_hinting == HINT_DEFAULT)
        return;
    FcPatternDel(pattern, FC_HINTING);
    FcPatternAddBool(pattern, FC_HINTING, opt_hinting != HINT_NONE);
    FcPatternDel(pattern, FC_AUTOHINT);
    FcPatternAddBool(pattern, FC_AUTOHINT, opt_hinting == HINT_AUTO);
}

static gpointer veltoxft_view_create(const Viewer *viewer)
{
    XView *view = static_cast<XView *>(x_view_create(viewer));
    XftInit(NULL);
    velto_xft_set_default_substitute(view->display, view->screen, default_substitute, NULL, NULL);
    return view;
}

static void veltoxft_view_destroy(gpointer instance)
{
    XView *view = static_cast<XView *>(instance);
    velto_xft_shutdown_display(view->display, view->screen);
    x_view_destroy(view);
}

static VeltoContext *veltoxft_view_get_context(gpointer instance)
{
    XView *view = static_cast<XView *>(instance);
    return velto_font_map_create_context(velto_xft_get_font_map(view->display, view->screen));
}

/* Pixels to layout units, saturated: no X drawable reaches that far, and
 * huge margins must not overflow. */
static int pixels_to_units(int pixels)
{
    gint64 units = (gint64) pixels * VELTO_SCALE;
    return (int) CLAMP(units, (gint64) G_MININT, (gint64) G_MAXINT);
}

static void render_callback(VeltoLayout *layout, int x, int y, gpointer target, gpointer data)
{
    DrawTarget *draw = static_cast<DrawTarget *>(target);
    velto_xft_render_layout(draw->draw, &draw->color, layout, pixels_to_units(x),
                            pixels_to_units(y));
}

/* The pixmap has no alpha: the background is blended over white and
 * painted opaque.  The divisor is 65536, so opaque white gives 65534. */
static guint16 blend_over_white(guint16 component, guint16 alpha)
{
    return (guint16) ((guint32) component * alpha / 65536u + (65535u - alpha));
}

static XRenderColor background_color(void)
{
    XRenderColor color;
    color.red = blend_over_white(opt_bg_color.red, opt_bg_alpha);
    color.green = blend_over_white(opt_bg_color.green, opt_bg_alpha);
    color.blue = blend_over_white(opt_bg_color.blue, opt_bg_alpha);
    color.alpha = 65535;
    return color;
}

static XRenderColor text_color(void)
{
    XRenderColor color;
    color.red = opt_fg_color.red;
    color.green = opt_fg_color.green;
    color.blue = opt_fg_color.blue;
    color.alpha = opt_fg_alpha;
    return color;
}

namespace {

/* An XftColor with the pixel of the drawable's visual as well: without
 * RENDER, Xft draws with core requests in that pixel, not in the 16-bit
 * values.  Where the colormap has no cell left, the screen's black or
 * white, whichever is nearer, keeps the picture readable. */
class PixelColor {
public:
    PixelColor(XftDraw *draw, int screen, const XRenderColor &value) : draw_(draw)
    {
        Display *display = XftDrawDisplay(draw);
        allocated_ = XftColorAllocValue(display, XftDrawVisual(draw), XftDrawColormap(draw), &value,
                                        &color_);
        if (allocated_)
            return;
        color_.color = value;
        guint32 luma = (299u * value.red + 587u * value.green + 114u * value.blue) / 1000u;
        color_.pixel = luma >= 32768u ? WhitePixel(display, screen) : BlackPixel(display, screen);
    }
    ~PixelColor()
    {
        if (allocated_)
            XftColorFree(XftDrawDisplay(draw_), XftDrawVisual(draw_), XftDrawColormap(draw_),
                         &color_);
    }
    PixelColor(const PixelColor &) = delete;
    PixelColor &operator=(const PixelColor &) = delete;

    XftColor *get() { return &color_; }

private:
    XftDraw *draw_;
    XftColor color_;
    bool allocated_;
};

} // namespace

static void veltoxft_view_render(gpointer instance, gpointer surface, VeltoContext *context,
                                 int *width, int *height, gpointer state)
{
    XView *view = static_cast<XView *>(instance);
    Display *display = view->display;
    XftDraw *draw =
        XftDrawCreate(display, X_VIEW_XID(surface), DefaultVisual(display, view->screen),
                      DefaultColormap(display, view->screen));
    {
        PixelColor ground(draw, view->screen, background_color());
        XftDrawRect(draw, ground.get(), 0, 0, (unsigned) *width, (unsigned) *height);

        PixelColor text(draw, view->screen, text_color());
        DrawTarget target = {draw, *text.get()};
        do_output(context, render_callback, NULL, &target, state, width, height);
    }
    XftDrawDestroy(draw);
}

extern const Viewer veltoxft_viewer = {
    /* Writes nothing; no options. */
    .name = "VeltoXft",
    .id = "xft",
    .create = veltoxft_view_create,
    .destroy = veltoxft_view_destroy,
    .get_context = veltoxft_view_get_context,
    .create_surface = x_view_create_surface,
    .destroy_surface = x_view_destroy_surface,
    .render = veltoxft_view_render,
    .create_window = x_view_create_window,
    .destroy_window = x_view_destroy_window,
    .display = x_view_display,
};
