// SPDX-License-Identifier: MIT
// Walking an attribute list range by range.
#include <velto/velto.h>

#include "base/attr-list.hh"

#include <algorithm>
#include <vector>

// The iterator shares a copy of the list that nothing changes, so copies
// of the iterator and the attributes it lends stay valid whatever the
// caller does to the list afterwards.
struct _VeltoAttrIterator {
    VeltoAttrList *list = nullptr;
    std::vector<guint> bounds;  // every start and end index, sorted, from 0
    size_t range = 0;           // the range [bounds[range], bounds[range + 1])
    size_t next_start = 0;      // the first attribute of the list not yet started
    std::vector<size_t> active; // the attributes covering the range, in list order

    _VeltoAttrIterator() = default;
    _VeltoAttrIterator(const _VeltoAttrIterator &other)
        : list(velto_attr_list_ref(other.list)), bounds(other.bounds), range(other.range),
          next_start(other.next_start), active(other.active)
    {}
    _VeltoAttrIterator &operator=(const _VeltoAttrIterator &) = delete;
    ~_VeltoAttrIterator() { velto_attr_list_unref(list); }

    guint start() const { return bounds[range]; }
    guint end() const
    {
        return range + 1 < bounds.size() ? bounds[range + 1] : VELTO_ATTR_INDEX_TO_TEXT_END;
    }

    // Brings active to the attributes covering the current range.
    void sweep()
    {
        const auto &attrs = list->attrs;
        const guint at = start();
        std::erase_if(active, [&](size_t i) { return attrs[i]->end_index <= at; });
        for (; next_start < attrs.size() && attrs[next_start]->start_index <= at; next_start++) {
            if (attrs[next_start]->end_index > at)
                active.push_back(next_start);
        }
        std::sort(active.begin(), active.end());
    }
};

extern "C" {

G_DEFINE_BOXED_TYPE(VeltoAttrIterator, velto_attr_iterator, velto_attr_iterator_copy,
                    velto_attr_iterator_destroy)

VeltoAttrIterator *velto_attr_list_get_iterator(VeltoAttrList *list)
{
    g_return_val_if_fail(list != nullptr, nullptr);
    auto *it = new VeltoAttrIterator();
    it->list = velto_attr_list_copy(list);
    // Ranges are reported as ints: indices past G_MAXINT all stand for
    // it, and the range from G_MAXINT on is empty, so the last range,
    // reported up to G_MAXINT, reaches the text's end.  An attribute that
    // starts at G_MAXINT or later covers no range.
    it->bounds.push_back(0);
    for (const VeltoAttribute *a : it->list->attrs) {
        if (a->start_index >= a->end_index || a->start_index >= (guint) G_MAXINT)
            continue;
        it->bounds.push_back(a->start_index);
        if (a->end_index < (guint) G_MAXINT)
            it->bounds.push_back(a->end_index);
    }
    std::sort(it->bounds.begin(), it->bounds.end());
    it->bounds.erase(std::unique(it->bounds.begin(), it->bounds.end()), it->bounds.end());
    it->sweep();
    return it;
}

VeltoAttrIterator *velto_attr_iterator_copy(VeltoAttrIterator *iterator)
{
    return iterator ? new VeltoAttrIterator(*iterator) : nullptr;
}

void velto_attr_iterator_destroy(VeltoAttrIterator *iterator)
{
    delete iterator;
}

gboolean velto_attr_iterator_next(VeltoAttrIterator *iterator)
{
    g_return_val_if_fail(iterator != nullptr, FALSE);
    if (iterator->range + 1 >= iterator->bounds.size())
        return FALSE;
    iterator->range++;
    iterator->sweep();
    return TRUE;
}

void velto_attr_iterator_range(VeltoAttrIterator *iterator, int *start, int *end)
{
    g_return_if_fail(iterator != nullptr);
    if (start)
        *start = (int) std::min<guint>(iterator->start(), G_MAXINT);
    if (end)
        *end = (int) std::min<guint>(iterator->end(), G_MAXINT);
}

VeltoAttribute *velto_attr_iterator_get(VeltoAttrIterator *iterator, VeltoAttrType type)
{
    g_return_val_if_fail(iterator != nullptr, nullptr);
    for (auto i = iterator->active.rbegin(); i != iterator->active.rend(); ++i) {
        VeltoAttribute *a = iterator->list->attrs[*i];
        if (a->type == type)
            return a;
    }
    return nullptr;
}

GSList *velto_attr_iterator_get_attrs(VeltoAttrIterator *iterator)
{
    g_return_val_if_fail(iterator != nullptr, nullptr);
    GSList *out = nullptr;
    for (auto i = iterator->active.rbegin(); i != iterator->active.rend(); ++i)
        out = g_slist_prepend(out, velto_attribute_copy(iterator->list->attrs[*i]));
    return out;
}

} // extern "C"
