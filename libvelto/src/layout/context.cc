// SPDX-License-Identifier: MIT
// Contexts: what every layout on them shares (font map, matrix, base
// direction and gravity, language, default font) plus a serial that
// tells layouts when any of it changed.
#include "velto-internal.hh"
#include "fonts/fonts.hh"

#include <optional>

using namespace velto;

// GObject's check is false for NULL as well as for an object of another type, so the public
// functions guarded by it also turn away a NULL context.
#define IS_CONTEXT(c) G_TYPE_CHECK_INSTANCE_TYPE((c), velto_context_get_type())

// The C++ state behind a VeltoContext. It is made with new and destroyed with delete, because its
// members need constructors and destructors that GObject does not run for instance memory.
struct ContextImpl {
    VeltoFontMap *font_map = nullptr; // a reference
    // Empty while no matrix is set: the getter then gives NULL, and the setter compares against
    // the identity.
    std::optional<VeltoMatrix> matrix;
    VeltoDirection base_dir = VELTO_DIRECTION_LTR;
    VeltoGravity base_gravity = VELTO_GRAVITY_SOUTH;
    VeltoGravityHint gravity_hint = VELTO_GRAVITY_HINT_NATURAL;
    // Borrowed: the destructor does not free it.
    VeltoLanguage *language = velto_language_get_default();
    // Owned: freed in the destructor and whenever another description replaces it.
    VeltoFontDescription *font_desc = default_font_description();
    ContextInfo info;
    unsigned serial = 1;
    std::shared_ptr<ContextFontSets> fontsets;

    // The members are destroyed after this body, so the context's share of fontsets is dropped
    // only once its font map reference is gone.
    ~ContextImpl()
    {
        if (info.font_options && info.font_options_free)
            info.font_options_free(info.font_options);
        velto_font_description_free(font_desc);
        if (font_map)
            g_object_unref(font_map);
    }

    static VeltoFontDescription *default_font_description()
    {
        VeltoFontDescription *desc = velto_font_description_new();
        if (desc) {
            velto_font_description_set_family(desc, "Sans");
            velto_font_description_set_size(desc, 12 * VELTO_SCALE);
        }
        return desc;
    }

    // Every setter but the matrix one calls this unconditionally, so setting a value again to what
    // it already was still raises the serial.
    void changed() { serial++; }
};

typedef struct {
    GObjectClass parent_class;
} VeltoContextClass;

G_DEFINE_TYPE(VeltoContext, velto_context, G_TYPE_OBJECT)

static void velto_context_init(VeltoContext *context)
{
    // Runs inside object creation, so impl exists before velto_font_map_create_context stores the
    // font map in it.
    context->impl = new ContextImpl;
}

static void velto_context_finalize(GObject *object)
{
    delete reinterpret_cast<VeltoContext *>(object)->impl;
    G_OBJECT_CLASS(velto_context_parent_class)->finalize(object);
}

static void velto_context_class_init(VeltoContextClass *klass)
{
    G_OBJECT_CLASS(klass)->finalize = velto_context_finalize;
}

VeltoContext *velto_font_map_create_context(VeltoFontMap *fontmap)
{
    g_return_val_if_fail(G_TYPE_CHECK_INSTANCE_TYPE(fontmap, velto_font_map_get_type()), nullptr);
    auto *context = reinterpret_cast<VeltoContext *>(velto::object_new<velto_context_get_type>());
    // The reference keeps the font map alive as long as the context; ~ContextImpl gives it back.
    context->impl->font_map = static_cast<VeltoFontMap *>(g_object_ref(fontmap));
    return context;
}

VeltoFontMap *velto_context_get_font_map(VeltoContext *context)
{
    g_return_val_if_fail(IS_CONTEXT(context), nullptr);
    return context->impl->font_map;
}

void velto_context_set_matrix(VeltoContext *context, const VeltoMatrix *matrix)
{
    g_return_if_fail(IS_CONTEXT(context));
    // Layouts are laid out in user space: only the linear part of the
    // matrix (font choice, hinting, gravity) can change them, so a new
    // translation alone keeps them valid.
    const VeltoMatrix identity = VELTO_MATRIX_INIT;
    const VeltoMatrix &before = context->impl->matrix ? *context->impl->matrix : identity;
    const VeltoMatrix &after = matrix ? *matrix : identity;
    // Has to be worked out before the assignment below, since before may refer to the stored
    // matrix itself. Going from no matrix to one that only translates by 10 leaves the serial
    // alone; changing xx from 1 to 2 raises it.
    bool linear_changed = before.xx != after.xx || before.xy != after.xy || before.yx != after.yx ||
                          before.yy != after.yy;
    if (matrix)
        context->impl->matrix = *matrix;
    else
        context->impl->matrix.reset();
    if (linear_changed)
        context->impl->changed();
}

const VeltoMatrix *velto_context_get_matrix(VeltoContext *context)
{
    g_return_val_if_fail(IS_CONTEXT(context), nullptr);
    // Points into the context's own storage, so a later velto_context_set_matrix changes what it
    // shows or ends its validity.
    return context->impl->matrix ? &*context->impl->matrix : nullptr;
}

void velto_context_set_base_dir(VeltoContext *context, VeltoDirection direction)
{
    g_return_if_fail(IS_CONTEXT(context));
    context->impl->base_dir = direction;
    context->impl->changed();
}

VeltoDirection velto_context_get_base_dir(VeltoContext *context)
{
    g_return_val_if_fail(IS_CONTEXT(context), VELTO_DIRECTION_LTR);
    return context->impl->base_dir;
}

void velto_context_set_base_gravity(VeltoContext *context, VeltoGravity gravity)
{
    g_return_if_fail(IS_CONTEXT(context));
    context->impl->base_gravity = gravity;
    context->impl->changed();
}

VeltoGravity velto_context_get_base_gravity(VeltoContext *context)
{
    g_return_val_if_fail(IS_CONTEXT(context), VELTO_GRAVITY_SOUTH);
    return context->impl->base_gravity;
}

VeltoGravity velto_context_get_gravity(VeltoContext *context)
{
    g_return_val_if_fail(IS_CONTEXT(context), VELTO_GRAVITY_SOUTH);
    if (context->impl->base_gravity != VELTO_GRAVITY_AUTO)
        return context->impl->base_gravity;
    // Resolved afresh on each call, with NULL when no matrix is set. The result can thus change
    // without velto_context_set_base_gravity being called.
    return velto_gravity_get_for_matrix(velto_context_get_matrix(context));
}

void velto_context_set_gravity_hint(VeltoContext *context, VeltoGravityHint hint)
{
    g_return_if_fail(IS_CONTEXT(context));
    context->impl->gravity_hint = hint;
    context->impl->changed();
}

VeltoGravityHint velto_context_get_gravity_hint(VeltoContext *context)
{
    g_return_val_if_fail(IS_CONTEXT(context), VELTO_GRAVITY_HINT_NATURAL);
    return context->impl->gravity_hint;
}

void velto_context_set_language(VeltoContext *context, VeltoLanguage *language)
{
    g_return_if_fail(IS_CONTEXT(context));
    context->impl->language = language ? language : velto_language_get_default();
    context->impl->changed();
}

VeltoLanguage *velto_context_get_language(VeltoContext *context)
{
    g_return_val_if_fail(IS_CONTEXT(context), nullptr);
    return context->impl->language;
}

void velto_context_set_font_description(VeltoContext *context, const VeltoFontDescription *desc)
{
    g_return_if_fail(IS_CONTEXT(context));
    // A NULL description goes back to the default rather than leaving none.
    VeltoFontDescription *copy =
        desc ? velto_font_description_copy(desc) : ContextImpl::default_font_description();
    // Freed only after the copy is made, so desc may be the very pointer that
    // velto_context_get_font_description returned.
    velto_font_description_free(context->impl->font_desc);
    context->impl->font_desc = copy;
    context->impl->changed();
}

const VeltoFontDescription *velto_context_get_font_description(VeltoContext *context)
{
    g_return_val_if_fail(IS_CONTEXT(context), nullptr);
    // Still owned by the context, and valid only until the next velto_context_set_font_description
    // or the context's end.
    return context->impl->font_desc;
}

namespace velto {

// Gives direct access without a type check. Writing through the reference does not raise the
// serial; context_changed does that separately.
ContextInfo &context_info(VeltoContext *context)
{
    return context->impl->info;
}

void context_changed(VeltoContext *context)
{
    context->impl->changed();
}

// Returns the context's own pointer, not a copy, so a caller can fill or replace it in place. It
// starts out empty, and changed() does not reset it.
std::shared_ptr<ContextFontSets> &context_fontsets(VeltoContext *context)
{
    return context->impl->fontsets;
}

// Starts at 1 and goes up by one per recorded change, so a value kept from earlier that differs
// from this one means the context has changed since.
unsigned context_serial(VeltoContext *context)
{
    return context->impl->serial;
}

} // namespace velto
