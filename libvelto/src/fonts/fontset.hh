// SPDX-License-Identifier: MIT
// A font set's insides, shared by the font map that makes sets
// (fontmap-fc.cc) and the questions asked of them (fontset.cc).
#pragma once

#include "fonts/features.hh"
#include "fonts/fonts.hh"

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace velto {

struct FontSet {
    // One entry per font of the sorted fallback list.
    struct Entry {
        FcPattern *font = nullptr; // borrowed from the set's FcFontSet
        FcCharSet *charset = nullptr;
        Font *loaded = nullptr; // one of `fonts`
        bool failed = false;
    };

    FontMapImpl *map = nullptr; // outlives the set's users (a layout holds its context)
    double size_px = 0;
    VeltoMatrix ctm = VELTO_MATRIX_INIT;
    VeltoGravity gravity = VELTO_GRAVITY_SOUTH;
    VariationRequest variations;          // what a variable font of the set is set to
    std::atomic<Font *> primary{nullptr}; // once known
    bool emoji = false;                   // made for emoji presentation: colour first

    // Answers of fontset_font_for_char, read without the lock (threads
    // drawing the same text ask the same few sets for the same characters):
    // open addressing by character, each slot written once under the lock,
    // its font before its key (the character + 1; 0 while free).  A NULL
    // font says that no font of the set has the character.
    static constexpr int kCharBits = 10;
    static constexpr size_t kCharSlots = size_t(1) << kCharBits;
    static constexpr size_t kCharProbes = 8;
    struct CharSlot {
        std::atomic<uint32_t> key{0};
        std::atomic<Font *> font{nullptr};
    };
    std::unique_ptr<CharSlot[]> chars{new CharSlot[kCharSlots]};

    FcConfig *config = nullptr; // what the set was made with (a reference), NULL: the current one

    std::mutex mutex;             // guards what follows
    FcPattern *request = nullptr; // the substituted request (owned)
    // The best match alone at first; the whole sorted fallback list once a
    // character needs it (sorting every font costs more than the rest of
    // a short run).
    FcFontSet *sorted = nullptr; // owned
    bool complete = false;       // sorted holds the whole list
    std::vector<Entry> entries;
    // Every font the set has handed out: they live as long as the set,
    // whatever the face cache evicts.
    std::vector<std::shared_ptr<Font>> fonts;

    ~FontSet()
    {
        if (sorted)
            FcFontSetDestroy(sorted);
        if (request)
            FcPatternDestroy(request);
        if (config)
            FcConfigDestroy(config);
    }
};

// Replaces the set's best match by the whole fallback list, best match
// first.  Fonts already loaded come back from the face cache.  The set's
// lock is held.
void sort_fallbacks(FontSet *set);
// The entry's font, loaded through the map's face cache on first use; NULL
// when it cannot be loaded.  The set's lock is held.
Font *load_entry(FontSet *set, FontSet::Entry &entry);

} // namespace velto
