// SPDX-License-Identifier: MIT
// Owning pointers for what C libraries hand out with a function to free
// it: a holder frees on every path out of the scope that owns it, so a
// function with early returns frees nothing by hand.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <glib.h>

#include <memory>
#include <mutex>

namespace velto {

struct PatternDeleter {
    void operator()(FcPattern *p) const { FcPatternDestroy(p); }
};
// A fontconfig pattern this code holds one reference of.
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

struct GFreeDeleter {
    void operator()(void *p) const { g_free(p); }
};
// A string (or any block) from GLib's allocator, freed with g_free.
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

// FreeType wants a face freed under its library's lock (FtLibrary::mutex):
// the deleter takes it when it has one.
struct FaceDeleter {
    std::mutex *library_lock = nullptr;
    void operator()(FT_Face face) const
    {
        if (library_lock) {
            std::lock_guard<std::mutex> guard(*library_lock);
            FT_Done_Face(face);
        } else {
            FT_Done_Face(face);
        }
    }
};
// A FreeType face this code owns.
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

} // namespace velto
