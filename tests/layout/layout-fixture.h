// SPDX-License-Identifier: MIT
// Shared setup of the layout tests: an FT2 font map at 96 dpi and helpers
// to build layouts and read what the engine laid out.
#pragma once

#include "layout/layout-internal.hh"

#include <velto/velto-ft2.h>

#include <gtest/gtest.h>

#include <string>

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        map_ = velto_ft2_font_map_new();
        ASSERT_NE(map_, nullptr);
        context_ = velto_font_map_create_context(map_);
        ASSERT_NE(context_, nullptr);
    }
    void TearDown() override
    {
        if (context_)
            g_object_unref(context_);
        if (map_)
            g_object_unref(map_);
    }
    // A new layout (the caller's) in font on the fixture's context.
    VeltoLayout *make_layout(const char *font, const char *text)
    {
        VeltoLayout *layout = velto_layout_new(context_);
        VeltoFontDescription *desc = velto_font_description_from_string(font);
        velto_layout_set_font_description(layout, desc);
        velto_font_description_free(desc);
        velto_layout_set_text(layout, text, -1);
        return layout;
    }
    // The same with markup.
    VeltoLayout *markup_layout(const char *font, const char *markup)
    {
        VeltoLayout *layout = make_layout(font, "");
        velto_layout_set_markup(layout, markup, -1);
        return layout;
    }

    VeltoFontMap *map_ = nullptr;
    VeltoContext *context_ = nullptr;
};

// The family of a run's font, as fontconfig matched it.
inline std::string font_family(const velto::Font *font)
{
    FcChar8 *family = nullptr;
    if (!font || !font->pattern ||
        FcPatternGetString(font->pattern, FC_FAMILY, 0, &family) != FcResultMatch)
        return "?";
    return (const char *) family;
}
