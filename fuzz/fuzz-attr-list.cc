// SPDX-License-Identifier: MIT
// Attribute lists edited by a program of four-byte steps (what, a, b, c):
// insertions, changes, text edits, filters, copies and walks with the
// iterator.  After every step the list is in start order; a change shows
// its value over its range and leaves every other byte showing what it
// showed; an edit of the text leaves no empty range; a walk covers 0 to
// G_MAXINT in increasing ranges, each with the attributes covering it.
#include <velto/velto.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Decodes each step into a range and an operation on one attribute list that lives through the
// whole input. make() builds the attributes, and shown() scans the list for what a byte displays.
// check_change() compares that view before and after a change, check_walk() holds the iterator
// against the ranges of the attributes it returns, and check_order() follows every step. A broken
// rule ends in abort(). One more walk closes the run, so inputs without a walk step get one too.
constexpr guint BYTES = 64; // the bytes the model follows

const VeltoAttrType types[] = {VELTO_ATTR_WEIGHT, VELTO_ATTR_FAMILY, VELTO_ATTR_RISE};
const char *const families[] = {"Sans", "Serif", "Monospace"};

// Both bytes are reduced modulo 3, so every input gives a valid attribute. A step byte a of 7
// arrives as kind 7 and value 1, which makes the family "Serif".
VeltoAttribute *make(uint8_t kind, uint8_t value, guint start, guint end)
{
    VeltoAttribute *a;
    switch (kind % 3) {
    case 0: a = velto_attr_weight_new((VeltoWeight) (100 * (1 + value % 3))); break;
    case 1: a = velto_attr_family_new(families[value % 3]); break;
    default: a = velto_attr_rise_new(value % 3); break;
    }
    a->start_index = start;
    a->end_index = end;
    return a;
}

// The attribute of the type that shows at a byte: the last in list order
// that covers it.
const VeltoAttribute *shown(VeltoAttrList *list, VeltoAttrType type, guint at)
{
    guint n = 0;
    const VeltoAttribute *const *attrs = velto_attr_list_get_attributes(list, &n);
    const VeltoAttribute *found = nullptr;
    for (guint i = 0; i < n; i++) {
        // Ranges are half open: 2 to 5 covers bytes 2, 3 and 4, and equal ends cover nothing. The
        // scan goes on after a match so that a later attribute wins.
        if (attrs[i]->type == type && attrs[i]->start_index <= at && at < attrs[i]->end_index)
            found = attrs[i];
    }
    return found;
}

void check_order(VeltoAttrList *list, bool no_empty)
{
    guint n = 0;
    const VeltoAttribute *const *attrs = velto_attr_list_get_attributes(list, &n);
    for (guint i = 0; i < n; i++) {
        if (i > 0 && attrs[i - 1]->start_index > attrs[i]->start_index)
            abort();
        // Empty ranges are refused only after a text edit, since an insertion may bring one in
        // when c % BYTES is 0.
        if (no_empty && attrs[i]->start_index >= attrs[i]->end_index)
            abort();
    }
}

void check_change(VeltoAttrList *list, VeltoAttribute *attr)
{
    const VeltoAttrType type = attr->type;
    const guint start = attr->start_index, end = attr->end_index;
    // The type, the range and this copy are taken first because attr is handed to the list below
    // and not read again.
    VeltoAttribute *value = velto_attribute_copy(attr);
    std::vector<VeltoAttribute *> before;
    for (guint at = 0; at < BYTES; at++)
        before.push_back(velto_attribute_copy(shown(list, type, at)));
    velto_attr_list_change(list, attr);
    for (guint at = 0; at < BYTES; at++) {
        const VeltoAttribute *now = shown(list, type, at);
        // A change over 10 to 20 must show the new value at bytes 10 to 19 and the saved one at
        // the others.
        const VeltoAttribute *expected = start <= at && at < end ? value : before[at];
        if (!velto_attribute_equal(now, expected))
            abort();
        velto_attribute_destroy(before[at]);
    }
    velto_attribute_destroy(value);
}

void check_walk(VeltoAttrList *list)
{
    VeltoAttrIterator *it = velto_attr_list_get_iterator(list);
    int last_end = 0;
    do {
        int start = -1, end = -1;
        velto_attr_iterator_range(it, &start, &end);
        // Starting from 0, each range must begin where the last one ended, which rules out gaps
        // and overlaps as well as empty ranges.
        if (start != last_end || end <= start)
            abort();
        last_end = end;
        GSList *attrs = velto_attr_iterator_get_attrs(it);
        for (VeltoAttrType type : types) {
            const VeltoAttribute *last = nullptr;
            for (GSList *l = attrs; l; l = l->next) {
                auto *a = (const VeltoAttribute *) l->data;
                if ((guint) start < a->start_index || (guint) end > a->end_index)
                    abort();
                if (a->type == type)
                    last = a;
            }
            const VeltoAttribute *got = velto_attr_iterator_get(it, type);
            // The start is compared besides the value, so that an equal attribute from another
            // place in the list does not pass.
            if (!velto_attribute_equal(got, last) || (got && got->start_index != last->start_index))
                abort();
        }
        g_slist_free_full(attrs, (GDestroyNotify) velto_attribute_destroy);
    } while (velto_attr_iterator_next(it));
    if (last_end != G_MAXINT)
        abort();
    velto_attr_iterator_destroy(it);
}

gboolean of_type(VeltoAttribute *attr, gpointer type)
{
    return attr->type == (VeltoAttrType) GPOINTER_TO_INT(type);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VeltoAttrList *list = velto_attr_list_new();
    // At most 256 steps are run, and one to three bytes left over at the end are ignored.
    for (size_t i = 0; i + 4 <= size && i < 4 * 256; i += 4) {
        const uint8_t what = data[i], a = data[i + 1], b = data[i + 2], c = data[i + 3];
        const guint start = b % BYTES;
        // With b = 70 and c = 130 the range is 6 to 8. An end can reach 126, past the bytes the
        // model follows.
        const guint end = c == 255 ? VELTO_ATTR_INDEX_TO_TEXT_END : start + c % BYTES;
        bool no_empty = false;
        switch (what % 7) {
        case 0: velto_attr_list_insert(list, make(a, a >> 2, start, end)); break;
        case 1: velto_attr_list_insert_before(list, make(a, a >> 2, start, end)); break;
        case 2: check_change(list, make(a, a >> 2, start, end)); break;
        case 3:
            velto_attr_list_update(list, a % BYTES, b % 32, c % 32);
            no_empty = true;
            break;
        case 4: {
            VeltoAttrType type = types[a % 3];
            VeltoAttrList *taken = velto_attr_list_filter(list, of_type, GINT_TO_POINTER(type));
            if (taken) {
                check_order(taken, false);
                velto_attr_list_unref(taken);
            }
            // The filter has to move the matching attributes out of the list, not just copy them,
            // so no byte may show the type any more.
            for (guint at = 0; at < BYTES; at++) {
                if (shown(list, type, at))
                    abort();
            }
            break;
        }
        case 5: check_walk(list); break;
        default: {
            VeltoAttrList *copy = velto_attr_list_copy(list);
            // The original is released before the copy is used, so later steps depend on the copy
            // alone.
            velto_attr_list_unref(list);
            list = copy;
            break;
        }
        }
        check_order(list, no_empty);
    }
    check_walk(list);
    velto_attr_list_unref(list);
    return 0;
}
