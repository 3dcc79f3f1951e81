// SPDX-License-Identifier: MIT
// Editing attribute lists: changing the value over a range, following an
// edit of the text, and taking attributes out.
#include <velto/velto.h>

#include "base/attr-list.hh"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace velto {

static bool overlaps(const VeltoAttribute *a, guint start, guint end)
{
    return a->start_index < end && start < a->end_index;
}

// Whether no attribute of a's type in v other than a overlaps it.
static bool alone(const std::vector<VeltoAttribute *> &v, const VeltoAttribute *a)
{
    for (const VeltoAttribute *b : v) {
        if (b != a && b->type == a->type && overlaps(b, a->start_index, a->end_index))
            return false;
    }
    return true;
}

// Inserts a before every attribute of the same start: a piece of an
// attribute that started earlier, so every attribute starting where the
// piece now starts came after it in list order.
static void insert_piece(std::vector<VeltoAttribute *> &v, VeltoAttribute *a)
{
    auto at = std::lower_bound(
        v.begin(), v.end(), a->start_index,
        [](const VeltoAttribute *x, guint start) { return x->start_index < start; });
    v.insert(at, a);
}

} // namespace velto

using namespace velto;

extern "C" {

void velto_attr_list_change(VeltoAttrList *list, VeltoAttribute *attr)
{
    g_return_if_fail(list != nullptr && attr != nullptr);
    list->serial++;
    const guint start = attr->start_index, end = attr->end_index;
    if (start >= end) {
        velto_attribute_destroy(attr);
        return;
    }
    auto &v = list->attrs;

    // Cut the range out of every attribute of the type.  Pieces that now
    // start at end go back in reverse so that they keep their order.
    std::vector<VeltoAttribute *> kept, moved;
    kept.reserve(v.size());
    for (VeltoAttribute *a : v) {
        if (a->type != attr->type || !overlaps(a, start, end)) {
            kept.push_back(a);
            continue;
        }
        if (a->start_index < start) {
            if (a->end_index > end) {
                VeltoAttribute *right = velto_attribute_copy(a);
                right->start_index = end;
                moved.push_back(right);
            }
            a->end_index = start;
            kept.push_back(a);
        } else if (a->end_index > end) {
            a->start_index = end;
            moved.push_back(a);
        } else {
            velto_attribute_destroy(a);
        }
    }
    v.swap(kept);
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        insert_piece(v, *it);

    // Join the neighbours of the same value that touch the range; one
    // that another attribute of the type overlaps keeps its place in the
    // list order, which decides what shows there.
    for (size_t i = 0; i < v.size();) {
        VeltoAttribute *a = v[i];
        bool touches = a->end_index == start || a->start_index == end;
        if (touches && velto_attribute_equal(a, attr) && alone(v, a)) {
            attr->start_index = std::min(attr->start_index, a->start_index);
            attr->end_index = std::max(attr->end_index, a->end_index);
            velto_attribute_destroy(a);
            v.erase(v.begin() + (ptrdiff_t) i);
            continue;
        }
        i++;
    }
    velto_attr_list_insert(list, attr);
}

void velto_attr_list_update(VeltoAttrList *list, int pos, int removed, int added)
{
    g_return_if_fail(list != nullptr && pos >= 0 && removed >= 0 && added >= 0);
    list->serial++;
    const gint64 edit_end = (gint64) pos + removed, shift = (gint64) added - removed;
    // The largest index other than the end of the text.
    const gint64 last = (gint64) VELTO_ATTR_INDEX_TO_TEXT_END - 1;
    auto &v = list->attrs;
    size_t out = 0;
    for (VeltoAttribute *a : v) {
        gint64 s = a->start_index, e = a->end_index;
        // Nothing precedes an attribute at 0 to take text inserted there.
        if (s >= edit_end && s > 0)
            s += shift;
        else if (s > pos)
            s = (gint64) pos + added;
        if (a->end_index != VELTO_ATTR_INDEX_TO_TEXT_END) {
            if (e >= edit_end)
                e += shift;
            else if (e > pos)
                e = pos;
        }
        s = std::clamp<gint64>(s, 0, last);
        if (a->end_index != VELTO_ATTR_INDEX_TO_TEXT_END)
            e = std::clamp<gint64>(e, 0, last);
        if (s >= e) {
            velto_attribute_destroy(a);
            continue;
        }
        a->start_index = (guint) s;
        a->end_index = (guint) e;
        v[out++] = a;
    }
    v.resize(out);
}

VeltoAttrList *velto_attr_list_filter(VeltoAttrList *list, VeltoAttrFilterFunc func, gpointer data)
{
    g_return_val_if_fail(list != nullptr && func != nullptr, nullptr);
    // The function gets copies of the attributes as they were before the
    // first call, so that it may change the list, freeing attributes of
    // it, as it goes; the list is held in case it drops the caller's hold.
    velto_attr_list_ref(list);
    const guint64 serial = list->serial;
    std::vector<VeltoAttribute *> seen;
    seen.reserve(list->attrs.size());
    for (const VeltoAttribute *a : list->attrs)
        seen.push_back(velto_attribute_copy(a));
    std::vector<bool> chosen(seen.size(), false);
    VeltoAttrList *out = velto_attr_list_new();
    for (size_t i = 0; i < seen.size(); i++) {
        VeltoAttribute *handed = velto_attribute_copy(seen[i]);
        if (func(handed, data)) {
            chosen[i] = true;
            velto_attr_list_insert(out, handed);
        } else {
            velto_attribute_destroy(handed);
        }
    }
    auto &v = list->attrs;
    size_t kept = 0;
    if (list->serial == serial) {
        for (size_t i = 0; i < v.size(); i++) {
            if (chosen[i])
                velto_attribute_destroy(v[i]);
            else
                v[kept++] = v[i];
        }
    } else {
        // Of the chosen, those still in the list as they were go; each
        // takes one attribute equal to it, found by its range and type.
        using Key = std::tuple<guint, guint, int>;
        auto key = [](const VeltoAttribute *a) {
            return Key(a->start_index, a->end_index, (int) a->type);
        };
        std::vector<std::pair<Key, size_t>> wanted;
        for (size_t i = 0; i < seen.size(); i++) {
            if (chosen[i])
                wanted.emplace_back(key(seen[i]), i);
        }
        std::sort(wanted.begin(), wanted.end());
        std::vector<bool> used(wanted.size(), false);
        for (size_t i = 0; i < v.size(); i++) {
            const Key k = key(v[i]);
            auto w = std::lower_bound(wanted.begin(), wanted.end(), std::make_pair(k, size_t(0)));
            bool take = false;
            for (; w != wanted.end() && w->first == k && !take; ++w) {
                size_t at = (size_t) (w - wanted.begin());
                if (!used[at] && velto_attribute_equal(seen[w->second], v[i]))
                    used[at] = take = true;
            }
            if (take)
                velto_attribute_destroy(v[i]);
            else
                v[kept++] = v[i];
        }
    }
    if (kept != v.size()) {
        v.resize(kept);
        list->serial++;
    }
    for (VeltoAttribute *a : seen)
        velto_attribute_destroy(a);
    velto_attr_list_unref(list);
    if (out->attrs.empty()) {
        velto_attr_list_unref(out);
        return nullptr;
    }
    return out;
}

} // extern "C"
