// SPDX-License-Identifier: MIT
// Internal interface of the font side of the engine: font sets (fallback
// lists), fonts and shaping.  Implemented in fontmap-fc.cc, fontset.cc,
// font.cc and shape.cc; used by the layout engine and the rendering
// bindings.
#pragma once

#include "velto-internal.hh"

#include <memory>
#include <string>
#include <vector>

namespace velto {

// The fallback list of fonts for one request: a description (fully
// resolved: family list, style, variant, weight, stretch, size), one
// language, one context matrix (linear part) and one gravity.  Made
// from FcFontSort and kept in its font map's bounded cache; its fonts are
// loaded on first use and shared through the map's face cache.  Safe to
// use from many threads at once.
struct FontSet;

// The set for the request, from the map's cache or made now.  desc's size
// is in points * VELTO_SCALE (or absolute device units * VELTO_SCALE when
// the description says so); an unset size means 12 points.  ctm may be
// NULL (identity).  Never NULL.  The caller's reference keeps the set and
// every font it hands out alive, whatever the cache evicts.  dpi, when
// positive, replaces the map's resolution for sizes in points.
std::shared_ptr<FontSet> font_map_load_fontset(VeltoFontMap *map, const VeltoFontDescription *desc,
                                               VeltoLanguage *language, const VeltoMatrix *ctm,
                                               VeltoGravity gravity, double dpi = 0);
// The same through the context's own cache of the sets its layouts asked
// for, which needs no lock (a context is used by one thread at a time);
// the cache follows the map's serial.  Sizes in points take the
// context's own resolution when it has one (ContextInfo::dpi).
std::shared_ptr<FontSet> context_load_fontset(VeltoContext *context,
                                              const VeltoFontDescription *desc,
                                              VeltoLanguage *language, const VeltoMatrix *ctm,
                                              VeltoGravity gravity);
// The cache behind context_load_fontset, kept by the context (NULL until
// first used).
struct ContextFontSets;
std::shared_ptr<ContextFontSets> &context_fontsets(VeltoContext *context);
// The first font of the set that has a glyph for ch, or NULL when none
// does.  The font lives as long as the set.
Font *fontset_font_for_char(FontSet *set, gunichar ch);
// The first font of the set without colour glyphs that has ch, or NULL.
Font *fontset_font_for_char_without_color(FontSet *set, gunichar ch);
// Whether name (stripped) is a generic alias: sans, sans-serif, serif,
// monospace, mono, cursive, fantasy, system-ui, emoji, math (any case).
bool family_is_generic(const char *name);
// The first font of the set that has a glyph for each of chars[0 .. n),
// or NULL when none has them all.
Font *fontset_font_for_chars(FontSet *set, const gunichar *chars, int n);
// Whether font draws chars[0 .. n), shaped together, in colour: every
// glyph that takes room is a colour glyph (COLR layers, a PNG or SVG
// picture), and none is missing.
bool font_has_color_glyphs(Font *font, const gunichar *chars, int n);
// Whether desc's family list names font by one of the font's own family
// names; generic aliases (Sans, Serif, Monospace, ...) name no font.
bool font_is_named_by(const Font *font, const VeltoFontDescription *desc);
// Whether the first family of desc's family list is one of font's own
// family names (a generic alias there names no font).
bool font_is_named_first(const Font *font, const VeltoFontDescription *desc);
// The set's first font: the one for metrics of empty lines and for boxes
// of characters that no font covers.  NULL only when fontconfig knows no
// font at all.
Font *fontset_primary(FontSet *set);
bool font_has_char(const Font *font, gunichar ch);
// Loads face `index` of `file` at size_px (clamped to a sane range) and
// takes a reference on pattern and on hb_face (that face of that file).
// NULL when the file cannot be read as a font.  Used by the font map's
// face cache.  variations ("wght=650,opsz=14", see base/feature-strings.hh) place the
// axes of a variable font; a font without them ignores them.
Font *font_new(const std::shared_ptr<FtLibrary> &library, FcPattern *pattern,
               const std::string &file, int index, hb_face_t *hb_face, double size_px,
               const VeltoMatrix &ctm, VeltoGravity gravity,
               const std::string &variations = std::string());
// Number of faces the map has loaded so far (for tests of the cache).
int font_map_loaded_face_count(VeltoFontMap *map);
// How many entries the map's caches hold now (for tests of the bounds).
struct FontMapCacheSizes {
    size_t fontsets = 0, fonts = 0, hb_faces = 0;
};
FontMapCacheSizes font_map_cache_sizes(VeltoFontMap *map);

// One shaped glyph.  Advances and offsets in layout units; offsets
// positive right and up (HarfBuzz's convention).  For a vertical font the
// advance is the distance down the glyph's own upright frame (HarfBuzz's
// -y_advance) and the offsets are in that frame, from the glyph's
// horizontal origin.
// Twenty bytes: a long paragraph keeps a glyph or two per character.
struct Glyph {
    uint32_t glyph;
    int advance;
    int x_offset;
    int y_offset;
    uint32_t cluster : 31;        // byte offset in the text given to shape()
    uint32_t unsafe_to_break : 1; // HarfBuzz's flag: breaking before this glyph needs reshaping
};
static_assert(sizeof(Glyph) == 20, "a glyph is five words");

// Shapes the bytes [offset, offset + length) of text (text_length bytes,
// used as context on both sides) with font, in direction dir
// (HB_DIRECTION_LTR/RTL, or TTB for a vertical font), appending the
// glyphs in visual order to out.  Clusters are byte offsets into text.
// features (n_features of them, may be NULL) apply to the whole item.
void shape(Font *font, const char *text, int text_length, int offset, int length,
           hb_script_t script, hb_direction_t dir, hb_language_t language, std::vector<Glyph> &out,
           const hb_feature_t *features = nullptr, unsigned n_features = 0);
// The same for characters that stand in for others (capitals for
// synthesised small capitals): chars[i] is shaped with the cluster
// clusters[i], without context.
void shape_chars(Font *font, const gunichar *chars, const uint32_t *clusters, int n,
                 hb_script_t script, hb_direction_t dir, hb_language_t language,
                 std::vector<Glyph> &out, const hb_feature_t *features = nullptr,
                 unsigned n_features = 0);
// Bytes of text that shaping reaches on either side of a place HarfBuzz
// calls safe to break: what lies further never changes the glyphs there.
// Chunked shaping keeps this much text past each cut, and an edit reshapes
// this much around itself.
constexpr int kShapeMargin = 512;
// shape() cuts items longer than this many bytes into chunks shaped one
// at a time (0: the default size).  For this thread only; for tests that
// need small chunks.
void set_shape_chunk_bytes(int bytes);

// ------------------------------------------------- public font objects

// The public object for font (a new reference, NULL for NULL), which holds
// the font alive; dpi is the resolution of the map the font came from (for
// its size in points).  font-object.cc.
VeltoFont *font_object_new(Font *font, double dpi);
// The font of a public font object, NULL when font is none.
Font *font_object_font(VeltoFont *font);
// A description of the face pattern stands for (family, style, weight,
// stretch; no size), placed at variations ("wght=650,...") for a variable
// font.
VeltoFontDescription *describe_pattern(FcPattern *pattern, const std::string &variations);
// The fontconfig configuration map chooses fonts with, referenced (release
// with FcConfigDestroy); NULL for fontconfig's current one.  fontmap-fc.cc.
FcConfig *font_map_config(VeltoFontMap *map);

} // namespace velto
