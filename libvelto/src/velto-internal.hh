// SPDX-License-Identifier: MIT
// Internal interface of the Velto library, shared by the layout engine
// (fonts, itemizing, shaping, breaking, positioning) and the four
// rendering bindings (cairo, FT2, Xft, core X).
//
// The engine turns a layout into a DrawList: glyph runs with absolute
// glyph positions and the filled rectangles of backgrounds, underlines,
// strikethroughs and unknown-glyph boxes.  A binding draws a DrawList
// and never looks at the text itself.
#pragma once

#include <velto/velto.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// ---------------------------------------------------------------- fonts

// A FreeType library shared by a font map and its fonts.  FreeType wants
// faces of one library made and freed under one lock; a font may outlive
// its map's cache, so it keeps the library alive.
struct FtLibrary {
    FT_Library library = nullptr;
    std::mutex mutex;

    FtLibrary();
    ~FtLibrary();
    FtLibrary(const FtLibrary &) = delete;
    FtLibrary &operator=(const FtLibrary &) = delete;
};

// One face of one font file at one size under one glyph transform.
// Reference counted (std::shared_ptr): held by its font map's bounded
// cache and by every font set that handed it out, so a layout's fonts
// live as long as the layout.  Everything but `face` and the render data
// is immutable once made and may be read from any thread; `face` and the
// render data slot are used under `mutex`.
// A new process-unique font id (never 0).
uint64_t font_new_id();

struct Font;
// The font's FreeType face, opened now if it was not yet; NULL when
// FreeType cannot open the file.  Called with font->mutex held.
FT_Face font_face(Font *font);

// Owned by shared pointers (the face cache's), so that a public font
// object can hold one it finds from a run's font.
struct Font : std::enable_shared_from_this<Font> {
    // Unique for the process's lifetime, unlike the font's address, which a
    // later font may reuse: caches outside the font map key on it.
    const uint64_t id = font_new_id();
    std::string file;
    int index = 0;                // face index in the file
    FcPattern *pattern = nullptr; // the fully substituted, matched pattern (owned)
    double size_px = 0; // em size in device units of user space (before the context matrix)
    // Linear part of the context matrix the font was chosen for (x0 = y0 = 0).
    VeltoMatrix ctm = VELTO_MATRIX_INIT;
    VeltoGravity gravity = VELTO_GRAVITY_SOUTH; // south, east, north or west
    bool vertical = false; // shaped top to bottom (upright script under east/west)
    // Coordinates of every axis of a variable font ("wght=650,opsz=12"),
    // set in face, hb and pattern alike; empty for other fonts.
    std::string variations;

    std::shared_ptr<FtLibrary> library;
    // Owned; size_px or the nearest strike; under mutex.  Outline fonts
    // without variations open it on first use (font_face): HarfBuzz needs
    // none, and cairo draws from a face of its own.
    FT_Face face = nullptr;
    bool face_failed = false; // FreeType could not open it; under mutex
    bool color = false;       // has colour glyphs (fontconfig's "color")
    // A bitmap-only font (CBDT, sbix) renders its nearest strike, scaled by
    // this to size_px; 1 for scalable fonts.
    double strike_scale = 1.0;
    hb_font_t *hb = nullptr; // owned; scale size_px * VELTO_SCALE: advances in layout units

    // Metrics in layout units, positive ascent up and descent down.
    int ascent = 0, descent = 0;
    int underline_position = 0; // distance below the baseline (positive down)
    int underline_thickness = 0;
    int strikethrough_position = 0; // distance above the baseline (positive up)
    int strikethrough_thickness = 0;
    // OS/2 figures, 0 where the font has none.
    int superscript_offset = 0, superscript_size = 0; // offset upward, size of the em
    int subscript_offset = 0, subscript_size = 0;     // offset downward
    int x_height = 0, cap_height = 0;

    // A binding's own per-font object (cairo scaled font, XftFont, glyph
    // cache), made on first use and freed with the font; under mutex.
    void *render_data = nullptr;
    void (*render_data_free)(void *) = nullptr;
    std::mutex mutex;

    Font() = default;
    Font(const Font &) = delete;
    Font &operator=(const Font &) = delete;
    ~Font();
};

} // namespace velto

// The GObject instance structs: each holds a pointer to its C++ implementation.
struct _VeltoFontMap {
    GObject parent_instance;
    struct FontMapImpl *impl;
};
struct _VeltoContext {
    GObject parent_instance;
    struct ContextImpl *impl;
};
struct _VeltoLayout {
    GObject parent_instance;
    struct LayoutImpl *impl;
};

namespace velto {

// What every binding may read or set of a font map.  The engine owns the
// rest of FontMapImpl (fontconfig caches, face cache).
// A counter that threads read without a lock while one bumps it; a copy
// reads it once.
struct AtomicSerial {
    std::atomic<unsigned> value{1};

    AtomicSerial() = default;
    AtomicSerial(const AtomicSerial &other) : value(unsigned(other)) {}
    AtomicSerial &operator=(const AtomicSerial &other)
    {
        value.store(unsigned(other), std::memory_order_release);
        return *this;
    }
    operator unsigned() const { return value.load(std::memory_order_acquire); }
    void bump() { value.fetch_add(1, std::memory_order_acq_rel); }
};

struct FontMapInfo {
    double dpi_x = 96.0, dpi_y = 96.0;
    VeltoSubstituteFunc substitute = nullptr;
    gpointer substitute_data = nullptr;
    GDestroyNotify substitute_notify = nullptr;
    void *display = nullptr; // Display * of an Xft or core X map
    int screen = 0;
    // Bumped whenever something that changes font choice or metrics
    // changes (resolution, substitute, a font file added); layouts re-lay
    // out at their next layout call when it moves.  Read by layouts on any
    // thread while another bumps it.
    AtomicSerial serial;
};

// A new font map with one reference.
VeltoFontMap *font_map_new();
FontMapInfo &font_map_info(VeltoFontMap *map);
// Call after changing FontMapInfo fields that affect fonts: drops the
// fontconfig and face caches and bumps the serial.
void font_map_changed(VeltoFontMap *map);
// Installs func (with data) as the map's substitute hook, releasing the
// previous hook's data with its notify, and marks the map changed.
void font_map_set_substitute(VeltoFontMap *map, VeltoSubstituteFunc func, gpointer data,
                             GDestroyNotify notify);

// What every binding may read or set of a context.
struct ContextInfo {
    // Opaque backend options (the cairo binding keeps a cairo_font_options_t here).
    void *font_options = nullptr;
    void (*font_options_free)(void *) = nullptr;

    // The context's own resolution (dots per inch) for sizes in points;
    // not positive: the font map's.
    double dpi = -1;
};
ContextInfo &context_info(VeltoContext *context);
// Marks the context changed so its layouts re-lay out on next use.
void context_changed(VeltoContext *context);

// ------------------------------------------------------------ draw list

struct Paint {
    bool has_color = false; // false: the caller's source / foreground colour
    VeltoColor color = {0, 0, 0};
    guint16 alpha = 65535; // 65535 opaque
};

struct PositionedGlyph {
    uint32_t glyph;       // glyph id in the run's font
    int x, y;             // origin, layout units, layout top-left at (0, 0), y down
    uint32_t cluster = 0; // byte offset in the run's text of the glyph's characters
};

// A run of glyphs in one font and one style.  Glyph positions are in
// user space (before the context matrix); the font's glyphs are turned by
// rotation (radians, velto_gravity_to_rotation of the run's gravity)
// about each glyph origin.
struct GlyphRun {
    Font *font = nullptr;
    Paint paint; // foreground
    double rotation = 0.0;
    std::vector<PositionedGlyph> glyphs;
    // The characters the glyphs show (UTF-8, logical order), lent by the
    // layout for the draw list's lifetime; glyph clusters index it.
    std::string_view text;
    // A part of a ligature (a cluster) whose graphemes have different
    // paints: its glyphs in this paint, shown only between clip_x0 and
    // clip_x1 (layout units of user space, across the whole height).  The
    // part of the cluster's first grapheme is marked first_part and holds
    // the cluster's text; a binding that cannot clip draws that part whole
    // and skips the others.
    bool clipped = false;
    bool first_part = true;
    int clip_x0 = 0, clip_x1 = 0;
};

// One entry of a run's cluster map: num_bytes of the text shown by
// num_glyphs glyphs (either may be 0, not both), as cairo_show_text_glyphs
// takes them.
struct TextCluster {
    int num_bytes;
    int num_glyphs;
};

// The cluster map of run in glyph order; *backward is set when the text
// runs backward through the glyphs (right-to-left runs), so the first
// cluster holds the text's last bytes.  Empty when the run has no text.
void glyph_run_clusters(const GlyphRun &run, std::vector<TextCluster> &out, bool *backward);

enum class FillKind {
    Background,
    Underline,
    Overline,
    Strikethrough,
    ErrorUnderline,
    UnknownBox
};

// A filled rectangle in layout units (user space, layout top-left at 0, 0).
// ErrorUnderline fills are drawn as given (the engine already cut the
// wave into small rectangles).
struct Fill {
    FillKind kind;
    VeltoRectangle rect;
    Paint paint;
};

struct DrawList {
    std::vector<Fill> backgrounds; // drawn first
    std::vector<GlyphRun> runs;    // then the glyphs
    std::vector<Fill> decorations; // then underlines, strikethroughs, hex boxes
};

// The draw list of the layout as it is laid out now (lays it out if
// needed).  Lent: valid until the layout or its context changes.
const DrawList &layout_draw_list(VeltoLayout *layout);
// What one line of its layout paints, with the line's baseline at y 0 and
// its left edge at x 0, appended to out (lays the layout out if needed).
void layout_line_draw_list(VeltoLayoutLine *line, DrawList &out);

} // namespace velto

namespace velto {
// New objects of a GObject type whose class is made once, ordered before
// every later use in any thread.  GLib's own fast path for a class that
// exists reads it with atomics, which ThreadSanitizer cannot see inside an
// uninstrumented GLib; std::call_once it can.
template <GType (*get_type)()>
GObject *object_new()
{
    static std::once_flag once;
    std::call_once(once, [] { g_type_class_ref(get_type()); });
    return static_cast<GObject *>(g_object_new(get_type(), nullptr));
}

// Serial of the context's state; bumped by every setter and by
// context_changed.  A layout re-lays out when it differs from the serial
// it was laid out with (or when the font map's serial moved).
unsigned context_serial(VeltoContext *context);
} // namespace velto
