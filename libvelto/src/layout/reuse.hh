// SPDX-License-Identifier: MIT
// Reuse across edits (reuse.cc): the paragraphs of the last pass whose
// bytes, attributes and settings did not change keep their items, and
// their lines when the breaking settings did not change either.
#pragma once

#include "layout/layout-internal.hh"
#include "layout/styles.hh"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace velto {

ShapeSettings shape_settings(const LayoutImpl *impl, unsigned context_serial,
                             unsigned fontmap_serial);
BreakSettings break_settings(const LayoutImpl *impl);

// For tests of the reuse keys: the number of members of the two keys, and
// member k of the new keys made equal to the last pass's, so that their
// comparison forgets it.
int reuse_key_members();
void forget_key_member(int k, const ShapeSettings &last_shaping, const BreakSettings &last_breaking,
                       ShapeSettings *shaping, BreakSettings *breaking);

// The count of changes of list (0 for NULL), which a change in place
// bumps too.
guint64 attr_list_serial(VeltoAttrList *list);
// Whether impl->attrs still holds what impl->laid_attrs does (see
// LayoutImpl::attrs_match_laid).
bool attrs_match_laid(const LayoutImpl *impl);
// Notes that impl->attrs holds what impl->laid_attrs does, or not.
void note_attrs_match(LayoutImpl *impl, bool match);

// Whether the two lists hold the same attributes (types, values and
// ranges) in the same order; NULL is an empty list.
bool same_attr_lists(VeltoAttrList *a, VeltoAttrList *b);

// The paragraphs of the last pass, offered to the next one.
class ParagraphReuse {
public:
    // old: paragraphs old_first, ... of the last pass, made from the text
    // that impl->text is with bytes [impl->edit_start, impl->edit_new_end)
    // in place of [edit_start, edit_old_end) (impl->edit_old_text; no
    // edit when impl->edit_known is false) and from old_attrs as `state`
    // tells, current; old_lines: their lines, or NULL when they are broken
    // again.
    ParagraphReuse(LayoutImpl *impl, std::vector<Paragraph> old, size_t old_first,
                   VeltoAttrList *old_attrs, std::vector<std::unique_ptr<Line>> *old_lines,
                   OldAttrs state = OldAttrs::kLaid);
    ~ParagraphReuse();
    ParagraphReuse(const ParagraphReuse &) = delete;
    ParagraphReuse &operator=(const ParagraphReuse &) = delete;

    // Once impl->paragraphs [first, end) are cut from the new text, the
    // ones take is offered.
    void prepare(size_t first, size_t end);
    // Fills paragraph i of impl (cut, not itemized) from an unchanged
    // paragraph of the last pass, moved to its place and its styles those
    // of segments; its lines go to impl->kept_lines[i - first].  False
    // when no paragraph of the last pass matches.
    bool take(size_t i, const std::vector<StyleSegment> &segments);
    // Puts the log attributes of the last pass's paragraphs that none
    // took into impl's stash (ahead of those there, the latest few kept).
    void stash_log_attrs();

private:
    struct Key {
        int start, end; // clipped to the paragraph, from its start
        const VeltoAttribute *attr;
    };
    // The attributes that bear on each of n paragraphs (in list order,
    // clipped), in one walk of the list: those that only paint into
    // paint, all the others into keys.  offsets, when given, are the
    // paragraphs' offsets in the text of attrs, in place of their own.
    static void attr_keys(const Paragraph *paragraphs, size_t n, int text_length,
                          VeltoAttrList *attrs, std::vector<std::vector<Key>> &keys,
                          std::vector<std::vector<Key>> &paint,
                          const std::vector<int> *offsets = nullptr);
    static bool same_keys(const std::vector<Key> &a, const std::vector<Key> &b);
    // The bytes of old paragraph q in the text of the last pass.
    std::string old_bytes(const Paragraph &q) const;

    LayoutImpl *impl_;
    std::vector<Paragraph> old_;
    VeltoAttrList *old_attrs_;
    size_t first_ = 0;                             // of the new paragraphs offered
    int edit_start_, edit_old_end_, edit_new_end_; // the edit, and delta_ its change of length
    int delta_;
    std::vector<std::vector<Key>> old_keys_, new_keys_;
    // The paint attributes of each paragraph: kept lines measure their
    // ink again where these changed.
    std::vector<std::vector<Key>> old_paint_keys_, new_paint_keys_;
    std::vector<std::vector<std::unique_ptr<Line>>> old_lines_; // per old paragraph
    // Old paragraphs whose bytes the edit touched, by a hash of them.
    std::unordered_multimap<size_t, size_t> by_hash_;
    std::vector<bool> taken_;
    // Old paragraphs whose attributes are not known: none takes them.
    std::vector<bool> unknown_;
};

// Puts the log attributes of paragraphs gone from the layout into impl's
// stash, ahead of those there (the latest few kept).
void stash_log_attrs(LayoutImpl *impl, std::vector<StashedLogAttrs> stash);

// Holds in each paragraph whose lines were broken in this pass the font
// sets of its styles (after breaking, which loads the ones it needs).
void hold_paragraph_fontsets(LayoutImpl *impl, const std::vector<bool> &broken);

} // namespace velto
