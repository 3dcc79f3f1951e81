// SPDX-License-Identifier: MIT
// The state of a font map (fontmap-fc.cc), shared with the files that
// add fonts to it and answer what it holds (fontmap-files.cc).
#pragma once

#include "base/lru-cache.hh"
#include "fonts/fonts.hh"
#include "fonts/fontset.hh"

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_set>
#include <vector>

// Cache sizes: enough for the styles, scripts and sizes of a busy
// document (and for every benchmark to hit), small enough that a program
// making layouts of endless distinct sizes stays within a few tens of
// megabytes.
constexpr size_t kFontSetCacheSize = 256;
constexpr size_t kFontCacheSize = 128;
constexpr size_t kHbFaceCacheSize = 32;
constexpr size_t kAxesCacheSize = 256;

// A font file added to a map: an application font of the map's own
// fontconfig configuration.
struct AppFont {
    std::string file;
    int index = 0;
    std::vector<std::string> families; // of that face, as fontconfig names them
};

// Global, as the map's instance struct names it.
struct FontMapImpl {
    velto::FontMapInfo info;
    // The configuration fonts are chosen with: NULL for fontconfig's
    // current one until a font file is added, then one of the map's own
    // (a reference), made once; later files join it.
    FcConfig *config = nullptr;
    std::vector<AppFont> app_fonts;            // guarded by mutex, like config
    std::unordered_set<std::string> app_faces; // "index|file" of app_fonts
    std::unordered_set<std::string> app_files; // the files of app_fonts
    std::mutex add_mutex;                      // one file is added at a time
    // Held shared by every fontconfig call that reads the fonts of a map's
    // configuration (matching, sorting, listing, preparing a pattern), and
    // exclusively while a file joins it; no other lock of ours is taken
    // while it is held.
    std::shared_mutex config_lock;
    std::shared_ptr<velto::FtLibrary> library = std::make_shared<velto::FtLibrary>();
    std::mutex mutex; // guards the caches and the count below
    velto::LruCache<std::string, std::shared_ptr<velto::FontSet>> fontsets{kFontSetCacheSize};
    velto::LruCache<std::string, std::shared_ptr<velto::Font>> fonts{
        kFontCacheSize}; // null: the file failed
    // A face per file and index, shared by the fonts of every size.
    velto::LruCache<std::string, std::shared_ptr<hb_face_t>> hb_faces{kHbFaceCacheSize};
    // Variation axes per face of a file ("index|file"), empty for most fonts.
    velto::LruCache<std::string, std::vector<hb_ot_var_axis_info_t>> axes{kAxesCacheSize};
    int loaded_faces = 0;

    ~FontMapImpl()
    {
        if (info.substitute_notify)
            info.substitute_notify(info.substitute_data);
        if (config)
            FcConfigDestroy(config);
    }
};
