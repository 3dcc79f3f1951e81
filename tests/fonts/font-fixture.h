// SPDX-License-Identifier: MIT
// A fresh FT2 font map per test, and helpers to ask it for fonts.
#pragma once

#include <velto/velto-ft2.h>

#include "fonts/fonts.hh"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class FontMapTest : public ::testing::Test {
protected:
    void SetUp() override { map = velto_ft2_font_map_new(); }
    void TearDown() override
    {
        held.clear();
        g_object_unref(map);
    }

    // desc_text NULL: no description (sans-serif, 12 points).
    velto::FontSet *fontset(const char *desc_text, const char *lang = "en",
                            VeltoGravity gravity = VELTO_GRAVITY_SOUTH,
                            const VeltoMatrix *ctm = nullptr)
    {
        VeltoFontDescription *desc =
            desc_text ? velto_font_description_from_string(desc_text) : nullptr;
        auto set =
            velto::font_map_load_fontset(map, desc, velto_language_from_string(lang), ctm, gravity);
        velto_font_description_free(desc);
        // The test holds what it asked for, as a layout would.
        held.push_back(set);
        return set.get();
    }

    velto::Font *font_for(gunichar ch, const char *desc_text = nullptr, const char *lang = "en",
                          VeltoGravity gravity = VELTO_GRAVITY_SOUTH)
    {
        return velto::fontset_font_for_char(fontset(desc_text, lang, gravity), ch);
    }

    static std::string family_of(const velto::Font *font)
    {
        FcChar8 *family = nullptr;
        if (!font || FcPatternGetString(font->pattern, FC_FAMILY, 0, &family) != FcResultMatch)
            return "";
        return reinterpret_cast<const char *>(family);
    }

    VeltoFontMap *map = nullptr;
    std::vector<std::shared_ptr<velto::FontSet>> held;
};
