// SPDX-License-Identifier: MIT
// Owning pointers for what C libraries hand out with a function to free
// it: a holder frees on every path out of the scope that owns it, so a
// function with early returns frees nothing by hand.
#pragma once

#include <fontconfig/fontconfig.h>
#include <glib.h>

#include <memory>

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

} // namespace velto
