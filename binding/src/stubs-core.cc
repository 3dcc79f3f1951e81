// Weak placeholders so everything links while the library grows;
// each real definition overrides its placeholder.
#include <velto/velto.h>
#include <velto/velto-ft2.h>
extern "C" {
// Defines the library's C entry points, then a set of internal C++ hooks in namespace velto, as
// weak symbols with fixed results. No body reads its arguments or writes through a pointer: each
// returns null, a zero value, false or G_TYPE_INVALID, or does nothing. The exceptions are three
// hooks that return references, which must have a real object behind them and so hand out
// function-local statics, the only state here. The linker pairs extern "C" functions by name
// alone, so a changed parameter list there goes unnoticed, whereas the C++ hooks are paired by
// name and parameter types. A weak definition already satisfies a reference, so a linker does not
// normally pull a member out of a static archive just to replace it.
__attribute__((weak)) int velto_version(void) { return (int) 0;}
__attribute__((weak)) const char * velto_version_string(void) { return nullptr;}
// The result is 0 for every input, so 12.5 gives 0, and passing that on to velto_units_to_double
// gives 0.0; a round trip through the pair does not keep the value.
__attribute__((weak)) int velto_units_from_double(double d) { return (int) 0;}
__attribute__((weak)) double velto_units_to_double(int i) { return (double) 0;}
// Both rectangles are in-out arguments and keep the values the caller put in them, so units are
// not converted to pixels.
__attribute__((weak)) void velto_extents_to_pixels(VeltoRectangle *inclusive, VeltoRectangle *nearest) {}
// G_TYPE_INVALID is GObject's zero type. Nothing is registered with the type system, so the result
// cannot be used to create instances or initialise a GValue. The same holds for the other get_type
// functions below.
__attribute__((weak)) GType velto_matrix_get_type(void) { return G_TYPE_INVALID;}
// Returns null even for a non-null matrix. This agrees with the empty velto_matrix_free: nothing
// is allocated here, so nothing has to be released.
__attribute__((weak)) VeltoMatrix * velto_matrix_copy(const VeltoMatrix *matrix) { return nullptr;}
__attribute__((weak)) void velto_matrix_free(VeltoMatrix *matrix) {}
// The matrix keeps its old contents, and so it does in scale, rotate and concat below; a sequence
// of these calls leaves it exactly as it was before the first one.
__attribute__((weak)) void velto_matrix_translate(VeltoMatrix *matrix, double tx, double ty) {}
__attribute__((weak)) void velto_matrix_scale(VeltoMatrix *matrix, double scale_x, double scale_y) {}
__attribute__((weak)) void velto_matrix_rotate(VeltoMatrix *matrix, double degrees) {}
__attribute__((weak)) void velto_matrix_concat(VeltoMatrix *matrix, const VeltoMatrix *new_matrix) {}
// The coordinates stay as passed in, which is what an identity matrix would give: the point (3, 4)
// is still (3, 4) afterwards, whatever the matrix holds.
__attribute__((weak)) void velto_matrix_transform_point(const VeltoMatrix *matrix, double *x, double *y) {}
__attribute__((weak)) void velto_matrix_transform_distance(const VeltoMatrix *matrix, double *dx, double *dy) {}
__attribute__((weak)) void velto_matrix_transform_rectangle(const VeltoMatrix *matrix, VeltoRectangle *rect) {}
__attribute__((weak)) void velto_matrix_transform_pixel_rectangle(const VeltoMatrix *matrix, VeltoRectangle *rect) {}
// Neither output is written, so a caller that reads xscale or yscale afterwards sees its own
// earlier values and must have initialised them.
__attribute__((weak)) void velto_matrix_get_font_scale_factors(const VeltoMatrix *matrix, double *xscale, double *yscale) {}
__attribute__((weak)) GType velto_color_get_type(void) { return G_TYPE_INVALID;}
__attribute__((weak)) VeltoColor * velto_color_copy(const VeltoColor *color) { return nullptr;}
__attribute__((weak)) void velto_color_free(VeltoColor *color) {}
// Reports failure for every spec and leaves color unwritten, so a caller has to check the result
// before it uses the colour.
__attribute__((weak)) gboolean velto_color_parse(VeltoColor *color, const char *spec) { return (gboolean) 0;}
// A null result still works with g_free, which accepts null, but it must be tested before it is
// printed or measured.
__attribute__((weak)) char * velto_color_to_string(const VeltoColor *color) { return nullptr;}
__attribute__((weak)) GType velto_language_get_type(void) { return G_TYPE_INVALID;}
// Different tags all give the same null pointer, so comparing two results by address finds them
// equal.
__attribute__((weak)) VeltoLanguage * velto_language_from_string(const char *language) { return nullptr;}
__attribute__((weak)) VeltoLanguage * velto_language_get_default(void) { return nullptr;}
__attribute__((weak)) const char * velto_language_to_string(VeltoLanguage *language) { return nullptr;}
// FALSE for every pair, even where the range list would name the language itself.
__attribute__((weak)) gboolean velto_language_matches(VeltoLanguage *language, const char *range_list) { return (gboolean) 0;}
__attribute__((weak)) GType velto_alignment_get_type(void) { return G_TYPE_INVALID;}
__attribute__((weak)) GType velto_wrap_mode_get_type(void) { return G_TYPE_INVALID;}
__attribute__((weak)) GType velto_ellipsize_mode_get_type(void) { return G_TYPE_INVALID;}
__attribute__((weak)) GType velto_gravity_get_type(void) { return G_TYPE_INVALID;}
__attribute__((weak)) GType velto_gravity_hint_get_type(void) { return G_TYPE_INVALID;}
__attribute__((weak)) GType velto_direction_get_type(void) { return G_TYPE_INVALID;}
__attribute__((weak)) GType velto_style_get_type(void) { return G_TYPE_INVALID;}
__attribute__((weak)) GType velto_variant_get_type(void) { return G_TYPE_INVALID;}
__attribute__((weak)) GType velto_weight_get_type(void) { return G_TYPE_INVALID;}
__attribute__((weak)) GType velto_stretch_get_type(void) { return G_TYPE_INVALID;}
__attribute__((weak)) GType velto_font_mask_get_type(void) { return G_TYPE_INVALID;}
__attribute__((weak)) GType velto_underline_get_type(void) { return G_TYPE_INVALID;}
__attribute__((weak)) GType velto_script_get_type(void) { return G_TYPE_INVALID;}
// Returns FALSE without writing value or possible_values, and warn has no effect. Callers that
// free or print possible_values after a failure need to have set it to null first.
__attribute__((weak)) gboolean velto_parse_enum(GType type, const char *str, int *value, gboolean warn, char **possible_values) { return (gboolean) 0;}
__attribute__((weak)) double velto_gravity_to_rotation(VeltoGravity gravity) { return (double) 0;}
// The cast is needed because C++ does not convert an integer to an enum implicitly. The result is
// whichever enumerator has the value 0, not a separate "unknown" marker, so callers cannot tell it
// from a computed answer.
__attribute__((weak)) VeltoGravity velto_gravity_get_for_matrix(const VeltoMatrix *matrix) { return (VeltoGravity) 0;}
__attribute__((weak)) VeltoGravity velto_gravity_get_for_script(VeltoScript script, VeltoGravity base_gravity, VeltoGravityHint hint) { return (VeltoGravity) 0;}
__attribute__((weak)) GType velto_font_description_get_type(void) { return G_TYPE_INVALID;}
// Callers receive null and may pass it straight to the description functions below, since none of
// these bodies dereferences desc.
__attribute__((weak)) VeltoFontDescription * velto_font_description_new(void) { return nullptr;}
__attribute__((weak)) VeltoFontDescription * velto_font_description_copy(const VeltoFontDescription *desc) { return nullptr;}
__attribute__((weak)) void velto_font_description_free(VeltoFontDescription *desc) {}
// FALSE even when a and b are the same pointer, so this is not a reflexive comparison. A
// GHashTable that uses it as its key comparison never finds a stored key, and inserting one key
// twice makes two entries.
__attribute__((weak)) gboolean velto_font_description_equal(const VeltoFontDescription *a, const VeltoFontDescription *b) { return (gboolean) 0;}
// A constant hash keeps the rule that equal keys have equal hashes; its cost is that all keys
// collide.
__attribute__((weak)) guint velto_font_description_hash(const VeltoFontDescription *desc) { return (guint) 0;}
__attribute__((weak)) VeltoFontDescription * velto_font_description_from_string(const char *str) { return nullptr;}
__attribute__((weak)) char * velto_font_description_to_string(const VeltoFontDescription *desc) { return nullptr;}
__attribute__((weak)) void velto_font_description_set_family(VeltoFontDescription *desc, const char *family) {}
// Null whatever family was set before, because the setter above stores nothing. The setter and
// getter pairs that follow work the same way.
__attribute__((weak)) const char * velto_font_description_get_family(const VeltoFontDescription *desc) { return nullptr;}
__attribute__((weak)) void velto_font_description_set_style(VeltoFontDescription *desc, VeltoStyle style) {}
__attribute__((weak)) VeltoStyle velto_font_description_get_style(const VeltoFontDescription *desc) { return (VeltoStyle) 0;}
__attribute__((weak)) void velto_font_description_set_variant(VeltoFontDescription *desc, VeltoVariant variant) {}
__attribute__((weak)) VeltoVariant velto_font_description_get_variant(const VeltoFontDescription *desc) { return (VeltoVariant) 0;}
__attribute__((weak)) void velto_font_description_set_weight(VeltoFontDescription *desc, VeltoWeight weight) {}
// Setting a weight of 700 and reading it back gives 0, cast to the enum.
__attribute__((weak)) VeltoWeight velto_font_description_get_weight(const VeltoFontDescription *desc) { return (VeltoWeight) 0;}
__attribute__((weak)) void velto_font_description_set_stretch(VeltoFontDescription *desc, VeltoStretch stretch) {}
__attribute__((weak)) VeltoStretch velto_font_description_get_stretch(const VeltoFontDescription *desc) { return (VeltoStretch) 0;}
__attribute__((weak)) void velto_font_description_set_size(VeltoFontDescription *desc, gint size) {}
__attribute__((weak)) void velto_font_description_set_absolute_size(VeltoFontDescription *desc, double size) {}
// A size of 12 set through velto_font_description_set_size reads back as 0, and
// velto_font_description_get_size_is_absolute stays FALSE even after an absolute size is set.
__attribute__((weak)) gint velto_font_description_get_size(const VeltoFontDescription *desc) { return (gint) 0;}
__attribute__((weak)) gboolean velto_font_description_get_size_is_absolute(const VeltoFontDescription *desc) { return (gboolean) 0;}
__attribute__((weak)) void velto_font_description_set_gravity(VeltoFontDescription *desc, VeltoGravity gravity) {}
__attribute__((weak)) VeltoGravity velto_font_description_get_gravity(const VeltoFontDescription *desc) { return (VeltoGravity) 0;}
// An empty mask means that no field counts as set, which agrees with the setters above recording
// nothing.
__attribute__((weak)) VeltoFontMask velto_font_description_get_set_fields(const VeltoFontDescription *desc) { return (VeltoFontMask) 0;}
__attribute__((weak)) void velto_font_description_unset_fields(VeltoFontDescription *desc, VeltoFontMask to_unset) {}
// desc is left alone for either value of replace_existing, and desc_to_merge is not read.
__attribute__((weak)) void velto_font_description_merge(VeltoFontDescription *desc, const VeltoFontDescription *desc_to_merge, gboolean replace_existing) {}
// This and the other attribute constructors below return null without allocating. A caller must
// test the result before it writes to the attribute's fields, such as a start or end index.
__attribute__((weak)) VeltoAttribute * velto_attr_language_new(VeltoLanguage *language) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_family_new(const char *family) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_style_new(VeltoStyle style) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_weight_new(VeltoWeight weight) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_variant_new(VeltoVariant variant) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_stretch_new(VeltoStretch stretch) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_size_new(int size) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_size_new_absolute(int size) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_font_desc_new(const VeltoFontDescription *desc) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_foreground_new(guint16 red, guint16 green, guint16 blue) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_background_new(guint16 red, guint16 green, guint16 blue) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_foreground_alpha_new(guint16 alpha) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_background_alpha_new(guint16 alpha) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_underline_new(VeltoUnderline underline) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_underline_color_new(guint16 red, guint16 green, guint16 blue) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_strikethrough_new(gboolean strikethrough) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_strikethrough_color_new(guint16 red, guint16 green, guint16 blue) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_rise_new(int rise) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_scale_new(double scale_factor) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_letter_spacing_new(int letter_spacing) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_fallback_new(gboolean enable_fallback) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_gravity_new(VeltoGravity gravity) { return nullptr;}
__attribute__((weak)) VeltoAttribute * velto_attr_gravity_hint_new(VeltoGravityHint hint) { return nullptr;}
// Null for any input, so the result must be tested like that of a constructor; the matching
// velto_attribute_destroy frees nothing.
__attribute__((weak)) VeltoAttribute * velto_attribute_copy(const VeltoAttribute *attr) { return nullptr;}
__attribute__((weak)) void velto_attribute_destroy(VeltoAttribute *attr) {}
// FALSE even for one attribute compared with itself, as with the font description comparison.
__attribute__((weak)) gboolean velto_attribute_equal(const VeltoAttribute *a, const VeltoAttribute *b) { return (gboolean) 0;}
__attribute__((weak)) GType velto_attr_list_get_type(void) { return G_TYPE_INVALID;}
__attribute__((weak)) VeltoAttrList * velto_attr_list_new(void) { return nullptr;}
// Returns null rather than its argument, and no reference count moves. Code that writes list =
// velto_attr_list_ref(list) therefore ends up with null even if list was valid.
__attribute__((weak)) VeltoAttrList * velto_attr_list_ref(VeltoAttrList *list) { return nullptr;}
__attribute__((weak)) void velto_attr_list_unref(VeltoAttrList *list) {}
__attribute__((weak)) VeltoAttrList * velto_attr_list_copy(VeltoAttrList *list) { return nullptr;}
// The attribute is neither stored in the list nor freed, so this body takes no ownership of attr.
__attribute__((weak)) void velto_attr_list_insert(VeltoAttrList *list, VeltoAttribute *attr) {}
__attribute__((weak)) void velto_attr_list_insert_before(VeltoAttrList *list, VeltoAttribute *attr) {}
// n_attrs is not written, so the count has to be initialised by the caller; the null array must
// not be indexed whatever that count says.
__attribute__((weak)) const VeltoAttribute *const * velto_attr_list_get_attributes(VeltoAttrList *list, guint *n_attrs) { return nullptr;}
// GLib uses quark 0 for "no string", so the value cannot identify an error domain.
__attribute__((weak)) GQuark velto_markup_error_quark(void) { return (GQuark) 0;}
// FALSE comes back with error, attr_list, text and accel_char all unwritten. Functions that report
// through GError normally set it on failure, but here a caller that began with a null GError still
// has null and must test it before reading its message.
__attribute__((weak)) gboolean velto_parse_markup(const char *markup_text, int length, gunichar accel_marker, VeltoAttrList **attr_list, char **text, gunichar *accel_char, GError **error) { return (gboolean) 0;}
// The attrs array keeps its previous contents for all attrs_len entries, so a caller that reads it
// afterwards must have cleared it beforehand.
__attribute__((weak)) void velto_get_log_attrs(const char *text, int length, int level, VeltoLanguage *language, VeltoLogAttr *attrs, int attrs_len) {}
__attribute__((weak)) GType velto_font_map_get_type(void) { return G_TYPE_INVALID;}
__attribute__((weak)) GType velto_context_get_type(void) { return G_TYPE_INVALID;}
__attribute__((weak)) GType velto_layout_get_type(void) { return G_TYPE_INVALID;}
// First link of the chain from font map to context to layout. The null context can go on into
// velto_layout_new, which returns null in turn, so a caller may test just the final layout as long
// as it dereferences nothing in between.
__attribute__((weak)) VeltoContext * velto_font_map_create_context(VeltoFontMap *fontmap) { return nullptr;}
__attribute__((weak)) VeltoFontMap * velto_context_get_font_map(VeltoContext *context) { return nullptr;}
__attribute__((weak)) void velto_context_set_matrix(VeltoContext *context, const VeltoMatrix *matrix) {}
// Null even after velto_context_set_matrix; a caller has to treat it as having no matrix and must
// not read its fields.
__attribute__((weak)) const VeltoMatrix * velto_context_get_matrix(VeltoContext *context) { return nullptr;}
__attribute__((weak)) void velto_context_set_base_dir(VeltoContext *context, VeltoDirection direction) {}
__attribute__((weak)) VeltoDirection velto_context_get_base_dir(VeltoContext *context) { return (VeltoDirection) 0;}
__attribute__((weak)) void velto_context_set_base_gravity(VeltoContext *context, VeltoGravity gravity) {}
__attribute__((weak)) VeltoGravity velto_context_get_base_gravity(VeltoContext *context) { return (VeltoGravity) 0;}
// Gives the zero enumerator independently of the base gravity and hint set on the context, since
// neither is kept.
__attribute__((weak)) VeltoGravity velto_context_get_gravity(VeltoContext *context) { return (VeltoGravity) 0;}
__attribute__((weak)) void velto_context_set_gravity_hint(VeltoContext *context, VeltoGravityHint hint) {}
__attribute__((weak)) VeltoGravityHint velto_context_get_gravity_hint(VeltoContext *context) { return (VeltoGravityHint) 0;}
__attribute__((weak)) void velto_context_set_language(VeltoContext *context, VeltoLanguage *language) {}
__attribute__((weak)) VeltoLanguage * velto_context_get_language(VeltoContext *context) { return nullptr;}
__attribute__((weak)) void velto_context_set_font_description(VeltoContext *context, const VeltoFontDescription *desc) {}
// Null rather than an empty description, so the result needs a test before its contents are used
// directly.
__attribute__((weak)) const VeltoFontDescription * velto_context_get_font_description(VeltoContext *context) { return nullptr;}
__attribute__((weak)) VeltoLayout * velto_layout_new(VeltoContext *context) { return nullptr;}
__attribute__((weak)) VeltoContext * velto_layout_get_context(VeltoLayout *layout) { return nullptr;}
__attribute__((weak)) void velto_layout_context_changed(VeltoLayout *layout) {}
__attribute__((weak)) void velto_layout_set_text(VeltoLayout *layout, const char *text, int length) {}
// Null and not an empty string, even right after velto_layout_set_text, so strlen or std::string
// must not be given the result unchecked.
__attribute__((weak)) const char * velto_layout_get_text(VeltoLayout *layout) { return nullptr;}
__attribute__((weak)) void velto_layout_set_markup(VeltoLayout *layout, const char *markup, int length) {}
__attribute__((weak)) void velto_layout_set_attributes(VeltoLayout *layout, VeltoAttrList *attrs) {}
// The list passed to velto_layout_set_attributes is not kept or referenced, so it is not returned
// here.
__attribute__((weak)) VeltoAttrList * velto_layout_get_attributes(VeltoLayout *layout) { return nullptr;}
__attribute__((weak)) void velto_layout_set_font_description(VeltoLayout *layout, const VeltoFontDescription *desc) {}
__attribute__((weak)) const VeltoFontDescription * velto_layout_get_font_description(VeltoLayout *layout) { return nullptr;}
__attribute__((weak)) void velto_layout_set_width(VeltoLayout *layout, int width) {}
// Setting a width of 200 and reading it back gives 0. The height, indent and mode pairs below lose
// their values in the same way.
__attribute__((weak)) int velto_layout_get_width(VeltoLayout *layout) { return (int) 0;}
__attribute__((weak)) void velto_layout_set_height(VeltoLayout *layout, int height) {}
__attribute__((weak)) int velto_layout_get_height(VeltoLayout *layout) { return (int) 0;}
__attribute__((weak)) void velto_layout_set_wrap(VeltoLayout *layout, VeltoWrapMode wrap) {}
__attribute__((weak)) VeltoWrapMode velto_layout_get_wrap(VeltoLayout *layout) { return (VeltoWrapMode) 0;}
__attribute__((weak)) void velto_layout_set_ellipsize(VeltoLayout *layout, VeltoEllipsizeMode ellipsize) {}
__attribute__((weak)) VeltoEllipsizeMode velto_layout_get_ellipsize(VeltoLayout *layout) { return (VeltoEllipsizeMode) 0;}
__attribute__((weak)) void velto_layout_set_indent(VeltoLayout *layout, int indent) {}
__attribute__((weak)) int velto_layout_get_indent(VeltoLayout *layout) { return (int) 0;}
__attribute__((weak)) void velto_layout_set_alignment(VeltoLayout *layout, VeltoAlignment alignment) {}
__attribute__((weak)) VeltoAlignment velto_layout_get_alignment(VeltoLayout *layout) { return (VeltoAlignment) 0;}
__attribute__((weak)) void velto_layout_set_justify(VeltoLayout *layout, gboolean justify) {}
__attribute__((weak)) gboolean velto_layout_get_justify(VeltoLayout *layout) { return (gboolean) 0;}
__attribute__((weak)) void velto_layout_set_auto_dir(VeltoLayout *layout, gboolean auto_dir) {}
__attribute__((weak)) gboolean velto_layout_get_auto_dir(VeltoLayout *layout) { return (gboolean) 0;}
__attribute__((weak)) void velto_layout_set_single_paragraph_mode(VeltoLayout *layout, gboolean setting) {}
__attribute__((weak)) gboolean velto_layout_get_single_paragraph_mode(VeltoLayout *layout) { return (gboolean) 0;}
// Neither rectangle is written, whether or not the caller passed both; the pixel variant below
// behaves alike. Read them only if they were initialised first.
__attribute__((weak)) void velto_layout_get_extents(VeltoLayout *layout, VeltoRectangle *ink_rect, VeltoRectangle *logical_rect) {}
__attribute__((weak)) void velto_layout_get_pixel_extents(VeltoLayout *layout, VeltoRectangle *ink_rect, VeltoRectangle *logical_rect) {}
// No size is delivered: with width starting at 0 it is still 0 after the call, and an
// uninitialised variable stays uninitialised.
__attribute__((weak)) void velto_layout_get_size(VeltoLayout *layout, int *width, int *height) {}
__attribute__((weak)) void velto_layout_get_pixel_size(VeltoLayout *layout, int *width, int *height) {}
__attribute__((weak)) int velto_layout_get_baseline(VeltoLayout *layout) { return (int) 0;}
// With a count of 0, a loop over line indices does not run, which fits
// velto_layout_get_line_readonly giving null for every index.
__attribute__((weak)) int velto_layout_get_line_count(VeltoLayout *layout) { return (int) 0;}
__attribute__((weak)) VeltoLayoutLine * velto_layout_get_line_readonly(VeltoLayout *layout, int line) { return nullptr;}
__attribute__((weak)) gboolean velto_layout_is_wrapped(VeltoLayout *layout) { return (gboolean) 0;}
__attribute__((weak)) gboolean velto_layout_is_ellipsized(VeltoLayout *layout) { return (gboolean) 0;}
__attribute__((weak)) int velto_layout_get_unknown_glyphs_count(VeltoLayout *layout) { return (int) 0;}
__attribute__((weak)) void velto_layout_index_to_pos(VeltoLayout *layout, int index, VeltoRectangle *pos) {}
// FALSE, with index and trailing unwritten. Code that uses the index even when the point lies
// outside the text must set a starting value itself.
__attribute__((weak)) gboolean velto_layout_xy_to_index(VeltoLayout *layout, int x, int y, int *index, int *trailing) { return (gboolean) 0;}
__attribute__((weak)) void velto_layout_line_get_extents(VeltoLayoutLine *line, VeltoRectangle *ink_rect, VeltoRectangle *logical_rect) {}
__attribute__((weak)) GType velto_layout_iter_get_type(void) { return G_TYPE_INVALID;}
// Returns null instead of an iterator on a first line. The iterator functions below ignore their
// argument, so a loop over them makes no progress but does not dereference it.
__attribute__((weak)) VeltoLayoutIter * velto_layout_get_iter(VeltoLayout *layout) { return nullptr;}
__attribute__((weak)) VeltoLayoutIter * velto_layout_iter_copy(VeltoLayoutIter *iter) { return nullptr;}
__attribute__((weak)) void velto_layout_iter_free(VeltoLayoutIter *iter) {}
__attribute__((weak)) VeltoLayoutLine * velto_layout_iter_get_line_readonly(VeltoLayoutIter *iter) { return nullptr;}
__attribute__((weak)) VeltoLayoutLine * velto_layout_iter_get_line(VeltoLayoutIter *iter) { return nullptr;}
__attribute__((weak)) int velto_layout_iter_get_baseline(VeltoLayoutIter *iter) { return (int) 0;}
__attribute__((weak)) void velto_layout_iter_get_line_extents(VeltoLayoutIter *iter, VeltoRectangle *ink_rect, VeltoRectangle *logical_rect) {}
// FALSE says there is no further line, so a do-while loop on this call runs its body exactly once,
// and that body sees a null line from the getters above.
__attribute__((weak)) gboolean velto_layout_iter_next_line(VeltoLayoutIter *iter) { return (gboolean) 0;}
// FALSE here as well, so the two answers do not complement each other. A loop that waits for the
// last line must also stop when velto_layout_iter_next_line returns FALSE, or it will not end.
__attribute__((weak)) gboolean velto_layout_iter_at_last_line(VeltoLayoutIter *iter) { return (gboolean) 0;}
__attribute__((weak)) char * velto_config_key_get(const char *key) { return nullptr;}
__attribute__((weak)) const char * velto_get_lib_subdirectory(void) { return nullptr;}
__attribute__((weak)) const char * velto_get_sysconf_subdirectory(void) { return nullptr;}
// Null rather than an array holding only a terminator. g_strfreev accepts that, but walking the
// entries needs a null test first.
__attribute__((weak)) char ** velto_split_file_list(const char *str) { return nullptr;}
// The font map starts out null on this path too, so the calls that set resolution and substitution
// receive null and ignore it.
__attribute__((weak)) VeltoFontMap * velto_ft2_font_map_new(void) { return nullptr;}
__attribute__((weak)) void velto_ft2_font_map_set_resolution(VeltoFontMap *fontmap, double dpi_x, double dpi_y) {}
// func is not called, data is not stored and notify is not run, so responsibility for data stays
// with the caller.
__attribute__((weak)) void velto_ft2_font_map_set_default_substitute(VeltoFontMap *fontmap, VeltoSubstituteFunc func, gpointer data, GDestroyNotify notify) {}
// The bitmap's pixels are left as they were; a cleared buffer is still blank afterwards.
__attribute__((weak)) void velto_ft2_render_layout(FT_Bitmap *bitmap, VeltoLayout *layout, int x, int y) {}
}

#include "velto-internal.h"
namespace velto {
// A destructor needs a definition even when it has nothing to do, because the destructor of every
// derived class calls it. The empty body still lets the language destroy Font's own members and
// bases.
__attribute__((weak)) Font::~Font() {}
// Null for every kind. The parameter is unnamed because only its type matters, both for the
// signature and for the linker's match.
__attribute__((weak)) VeltoFontMap *font_map_new(FontMapKind) { return nullptr; }
// A reference cannot be null, so the function returns one FontMapInfo, default-initialised on the
// first call and kept until the program exits. All font maps, including a null one, share it: a
// field changed through one map is seen through every other.
__attribute__((weak)) FontMapInfo &font_map_info(VeltoFontMap *) { static FontMapInfo i; return i; }
__attribute__((weak)) void font_map_changed(VeltoFontMap *) {}
// One object shared by all contexts, on the same pattern as font_map_info but with its own static,
// so context and font map data do not mix.
__attribute__((weak)) ContextInfo &context_info(VeltoContext *) { static ContextInfo i; return i; }
// Records no change, which pairs with context_serial staying at 0: code that compares serials
// before and after this call concludes that nothing changed.
__attribute__((weak)) void context_changed(VeltoContext *) {}
// Every layout gets the same DrawList in its initial state. The const reference keeps callers from
// altering what the others see.
__attribute__((weak)) const DrawList &layout_draw_list(VeltoLayout *) { static DrawList d; return d; }
}  // namespace velto
#include "fonts.h"
namespace velto {
// Constant, so a cached value tagged with serial 0 looks current for every context, and one tagged
// with another number never does.
__attribute__((weak)) unsigned context_serial(VeltoContext *) { return 0; }
// The null set can be passed to both fontset lookups below, which ignore it and give a null Font,
// so a missing font shows up only at the end of that chain.
__attribute__((weak)) FontSet *font_map_load_fontset(VeltoFontMap *, const VeltoFontDescription *, VeltoLanguage *, const VeltoMatrix *, VeltoGravity) { return nullptr; }
__attribute__((weak)) Font *fontset_font_for_char(FontSet *, gunichar) { return nullptr; }
__attribute__((weak)) Font *fontset_primary(FontSet *) { return nullptr; }
// false for every character, matching fontset_font_for_char, which finds no font for any.
__attribute__((weak)) bool font_has_char(const Font *, gunichar) { return false; }
__attribute__((weak)) int font_map_loaded_face_count(VeltoFontMap *) { return 0; }
// The glyph vector is neither cleared nor extended. If it held three glyphs before the call it
// holds the same three after it, so a caller that wants only this run's output must compare sizes
// or start with an empty vector.
__attribute__((weak)) void shape(Font *, const char *, int, int, int, hb_script_t, hb_direction_t, hb_language_t, std::vector<Glyph> &) {}
}  // namespace velto
