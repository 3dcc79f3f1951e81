// SPDX-License-Identifier: MIT
// Attribute lists edited and walked: change, update after a text edit,
// filter, the range iterator, and the typed views of attribute values.
#include <velto/velto.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Tests the editing and walking of attribute lists by writing each list as short specs, running
// library calls on it and comparing the outcome as text. Specs become library attributes through
// make() and list_of(), and describe() turns a list back into the same notation. Where the text
// alone is not enough, shown() tells which value wins at a byte, and walk() records what an
// iterator reports range by range. An attribute handed to a list belongs to it from then on, so
// the tests release lists and destroy only attributes they kept or got as copies.
constexpr guint END = VELTO_ATTR_INDEX_TO_TEXT_END;

// An integer attribute of a few types, written as a letter, its value and
// its range: W700[2,8) (weight), U1[0,end) (underline), R5[3,4) (rise).
struct Spec {
    char type;
    int value;
    // The range is half open: [2,8) covers bytes 2 to 7, and [2,2) covers nothing.
    guint start, end;
};

VeltoAttribute *make(const Spec &s)
{
    // Only W and U are told apart; any other letter gives a rise attribute, so a new letter needs
    // a branch here and one in describe().
    VeltoAttribute *a = s.type == 'W'   ? velto_attr_weight_new((VeltoWeight) s.value)
                        : s.type == 'U' ? velto_attr_underline_new((VeltoUnderline) s.value)
                                        : velto_attr_rise_new(s.value);
    // The range has to be set before the attribute goes into a list, because insertion places it
    // by its start: W400[2,6) added to U1[1,5) R3[3,7) lands between the two.
    a->start_index = s.start;
    a->end_index = s.end;
    return a;
}

VeltoAttrList *list_of(const std::vector<Spec> &specs)
{
    VeltoAttrList *list = velto_attr_list_new();
    for (const Spec &s : specs)
        velto_attr_list_insert(list, make(s));
    return list;
}

std::string describe(const VeltoAttribute *a)
{
    // The value is read as an integer whatever the type, which fits the three types named here;
    // any other type prints as '?' and so cannot match an expected text.
    char letter = a->type == VELTO_ATTR_WEIGHT      ? 'W'
                  : a->type == VELTO_ATTR_UNDERLINE ? 'U'
                  : a->type == VELTO_ATTR_RISE      ? 'R'
                                                    : '?';
    // Only the exact end mark prints as "end". An index just below it, such as END - 1, prints as
    // a number, so the two cannot be mixed up in a comparison.
    std::string end = a->end_index == END ? "end" : std::to_string(a->end_index);
    return letter + std::to_string(a->value.integer) + "[" + std::to_string(a->start_index) + "," +
           end + ")";
}

// The list in list order, one attribute after the other.
std::string describe(VeltoAttrList *list)
{
    guint n = 0;
    const VeltoAttribute *const *attrs = velto_attr_list_get_attributes(list, &n);
    std::string out;
    // Spaces go only between attributes, so an empty list gives an empty string.
    for (guint i = 0; i < n; i++)
        out += (i ? " " : "") + describe(attrs[i]);
    return out;
}

// The value of the type that shows at a byte (the last covering attribute
// in list order), or -1 where none covers it.
int shown(VeltoAttrList *list, VeltoAttrType type, guint at)
{
    guint n = 0;
    const VeltoAttribute *const *attrs = velto_attr_list_get_attributes(list, &n);
    // -1 can stand for "none" because the tests use no negative values; 0 is a real value in the
    // random test.
    int value = -1;
    // The loop runs on after a match, since a later attribute overrides an earlier one. With
    // W700[0,6) W400[4,5), byte 4 gives 400, and byte 5 gives 700 again because an end is
    // exclusive.
    for (guint i = 0; i < n; i++) {
        if (attrs[i]->type == type && attrs[i]->start_index <= at && at < attrs[i]->end_index)
            value = attrs[i]->value.integer;
    }
    return value;
}

TEST(AttrListUpdate, MovesAndTrimsRangesAfterAnEdit)
{
    // W over "cde" and U over "fghij" of "abcdefghij...", R over all.
    const std::vector<Spec> base = {{'R', 1, 0, END}, {'W', 700, 2, 5}, {'U', 1, 5, 10}};
    // An insertion moves each start or end at or after pos, so text added at 5, where W ends and U
    // starts, extends W to [2,7) and moves U to [7,12). A deletion pulls indices inside the
    // removed bytes back to pos, and a range left empty is dropped: removing 3 bytes at 2 takes W
    // out and leaves U at [2,7).
    const struct {
        const char *what;
        int pos, removed, added;
        const char *expected;
    } cases[] = {
        {"insert at the start", 0, 0, 3, "R1[0,end) W700[5,8) U1[8,13)"},
        {"insert before the ranges", 1, 0, 3, "R1[0,end) W700[5,8) U1[8,13)"},
        {"insert at a range's start", 2, 0, 2, "R1[0,end) W700[4,7) U1[7,12)"},
        {"insert inside a range", 3, 0, 2, "R1[0,end) W700[2,7) U1[7,12)"},
        {"insert where one ends and the next starts", 5, 0, 2, "R1[0,end) W700[2,7) U1[7,12)"},
        {"insert at the last range's end", 10, 0, 1, "R1[0,end) W700[2,5) U1[5,11)"},
        {"insert after the ranges", 12, 0, 4, "R1[0,end) W700[2,5) U1[5,10)"},
        {"delete at the start", 0, 1, 0, "R1[0,end) W700[1,4) U1[4,9)"},
        {"delete inside a range", 3, 1, 0, "R1[0,end) W700[2,4) U1[4,9)"},
        {"delete across a range's end", 4, 3, 0, "R1[0,end) W700[2,4) U1[4,7)"},
        {"delete across a range's start", 1, 2, 0, "R1[0,end) W700[1,3) U1[3,8)"},
        {"delete exactly a range", 2, 3, 0, "R1[0,end) U1[2,7)"},
        {"delete a range and more", 1, 6, 0, "R1[0,end) U1[1,4)"},
        {"delete after the ranges", 10, 5, 0, "R1[0,end) W700[2,5) U1[5,10)"},
        {"delete everything", 0, 10, 0, "R1[0,end)"},
        {"replace inside a range", 7, 2, 5, "R1[0,end) W700[2,5) U1[5,13)"},
        {"replace exactly a range", 2, 3, 1, "R1[0,end) W700[2,3) U1[3,8)"},
        {"replace across two ranges", 4, 2, 3, "R1[0,end) W700[2,4) U1[7,11)"},
        {"replace a range's end", 8, 2, 1, "R1[0,end) W700[2,5) U1[5,9)"},
        {"nothing", 3, 0, 0, "R1[0,end) W700[2,5) U1[5,10)"},
    };
    for (const auto &c : cases) {
        // The update edits the list in place, so each case starts from a fresh one.
        VeltoAttrList *list = list_of(base);
        // In a replacement, a start strictly inside the removed bytes goes behind the new text and
        // an end strictly inside goes back to pos. For pos 4, removed 2, added 3, W's end 5
        // becomes 4, U's start 5 becomes 4 + 3 = 7 and U's end 10 becomes 10 - 2 + 3 = 11, so the
        // new bytes 4 to 6 get neither attribute.
        velto_attr_list_update(list, c.pos, c.removed, c.added);
        EXPECT_EQ(describe(list), c.expected) << c.what;
        velto_attr_list_unref(list);
    }
}

TEST(AttrListUpdate, KeepsStartOrderAndRefusesNegativeCounts)
{
    // Three ranges starting inside the removed bytes all start where it was.
    VeltoAttrList *list =
        list_of({{'W', 400, 0, 9}, {'R', 1, 2, 9}, {'U', 1, 3, 9}, {'R', 2, 4, 9}});
    // Bytes 1 to 4 go: the starts 2, 3 and 4 all become 1, and each end 9 becomes 5. The equal
    // starts keep their earlier order, which matters because the last one in the list is the one
    // that shows.
    velto_attr_list_update(list, 1, 4, 0);
    EXPECT_EQ(describe(list), "W400[0,5) R1[1,5) U1[1,5) R2[1,5)");
    EXPECT_EQ(shown(list, VELTO_ATTR_RISE, 2), 2); // the later one still wins

    // Near the largest index: no wrap around, the text's end stays.
    velto_attr_list_insert(list, make({'U', 2, END - 3, END}));
    // END - 3 plus 100 has no room below the end mark, so the start stops at END - 1, which keeps
    // the range from becoming empty.
    velto_attr_list_update(list, 0, 0, 100);
    // The text after the last space is the last attribute, which is the U2 one because it has the
    // highest start.
    EXPECT_EQ(describe(list).substr(describe(list).rfind(' ') + 1),
              "U2[" + std::to_string(END - 1) + ",end)");

    // GLib matches a message only against expectations that are already registered, so this comes
    // before the refused call; the assertion after it fails the test if no message came.
    g_test_expect_message(nullptr, G_LOG_LEVEL_CRITICAL, "*");
    velto_attr_list_update(list, 0, -1, 2);
    g_test_assert_expected_messages();
    velto_attr_list_unref(list);
}

TEST(AttrListChange, ReplacesAndMergesWithEqualNeighbours)
{
    // A change cuts away what it covers of its own type and leaves other types alone. Laying
    // W700[3,5) over W400[0,10) leaves the pieces [0,3) and [5,10) on either side. Equal values
    // are joined only when they touch or overlap, so W700[0,3) and W700[4,6) stay apart.
    const struct {
        const char *what;
        std::vector<Spec> before;
        Spec change;
        // The order of the remaining pieces counts as well as their ranges. W300[1,5) laid over
        // W400[0,8) W700[3,10) leaves W400[5,8) ahead of W700[5,10), so byte 6 still shows 700;
        // the other way round it would show 400.
        const char *expected;
    } cases[] = {
        {"into an empty list", {}, {'W', 700, 2, 4}, "W700[2,4)"},
        {"touching on the left", {{'W', 700, 0, 5}}, {'W', 700, 5, 8}, "W700[0,8)"},
        {"touching on the right", {{'W', 700, 5, 8}}, {'W', 700, 2, 5}, "W700[2,8)"},
        {"overlapping", {{'W', 700, 0, 5}}, {'W', 700, 3, 8}, "W700[0,8)"},
        {"inside", {{'W', 700, 0, 9}}, {'W', 700, 3, 5}, "W700[0,9)"},
        {"between two", {{'W', 700, 0, 3}, {'W', 700, 6, 9}}, {'W', 700, 3, 6}, "W700[0,9)"},
        {"a gap stays", {{'W', 700, 0, 3}}, {'W', 700, 4, 6}, "W700[0,3) W700[4,6)"},
        {"another value inside splits it",
         {{'W', 400, 0, 10}},
         {'W', 700, 3, 5},
         "W400[0,3) W700[3,5) W400[5,10)"},
        {"another value over its end", {{'W', 400, 0, 5}}, {'W', 700, 3, 8}, "W400[0,3) W700[3,8)"},
        {"another value over its start",
         {{'W', 400, 4, 9}},
         {'W', 700, 2, 6},
         "W700[2,6) W400[6,9)"},
        {"another value covered", {{'W', 400, 2, 4}}, {'W', 700, 0, 8}, "W700[0,8)"},
        {"replaced, then merged",
         {{'W', 700, 0, 3}, {'W', 400, 3, 6}},
         {'W', 700, 3, 6},
         "W700[0,6)"},
        {"another type stays",
         {{'U', 1, 0, 10}, {'W', 700, 8, 12}},
         {'W', 700, 3, 8},
         "U1[0,10) W700[3,12)"},
        {"a neighbour another overlaps is not joined",
         {{'W', 700, 0, 5}, {'W', 400, 2, 4}},
         {'W', 700, 5, 8},
         "W700[0,5) W400[2,4) W700[5,8)"},
        {"an overlapped one keeps its place",
         {{'W', 400, 0, 8}, {'W', 700, 3, 10}},
         {'W', 300, 1, 5},
         "W400[0,1) W300[1,5) W400[5,8) W700[5,10)"},
        {"to the text's end", {{'W', 700, 0, 4}}, {'W', 700, 4, END}, "W700[0,end)"},
        {"an empty range", {{'W', 700, 0, 4}}, {'W', 400, 2, 2}, "W700[0,4)"},
    };
    for (const auto &c : cases) {
        VeltoAttrList *list = list_of(c.before);
        // What shows before, with the change laid over it.
        std::vector<int> expected;
        // The expectation is gathered before the change, which alters this same list. The largest
        // finite end in the table is 12, so looking at bytes 0 to 13 also catches a range that
        // grew too far.
        for (guint at = 0; at < 14; at++) {
            // For an empty change range this is false at each byte, so the values shown before
            // must all remain.
            bool inside = c.change.start <= at && at < c.change.end;
            expected.push_back(inside ? c.change.value : shown(list, VELTO_ATTR_WEIGHT, at));
        }
        velto_attr_list_change(list, make(c.change));
        EXPECT_EQ(describe(list), c.expected) << c.what;
        // This second check does not depend on how the list is split up: it compares only the
        // value in effect at each byte.
        for (guint at = 0; at < 14; at++)
            EXPECT_EQ(shown(list, VELTO_ATTR_WEIGHT, at), expected[at]) << c.what << " at " << at;
        velto_attr_list_unref(list);
    }
}

// Random lists of overlapping attributes of two types, then random
// changes and deletions: what shows at every byte follows a plain model
// of one value per byte, and the list stays in start order.
TEST(AttrListChange, RandomEditsShowWhatAModelShows)
{
    constexpr guint N = 24;
    const VeltoAttrType types[] = {VELTO_ATTR_WEIGHT, VELTO_ATTR_UNDERLINE};
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    // Gives 0 to n - 1. n must not be 0, which is why callers add 1 where the span they draw from
    // may be empty.
    auto below = [&](guint n) { return (guint) (random() % n); };
    auto sorted = [](VeltoAttrList *list) {
        guint n = 0;
        const VeltoAttribute *const *a = velto_attr_list_get_attributes(list, &n);
        // Starting at 1 makes an empty or one-element list count as sorted, and equal starts are
        // allowed.
        for (guint i = 1; i < n; i++) {
            if (a[i - 1]->start_index > a[i]->start_index)
                return false;
        }
        return true;
    };
    for (int round = 0; round < 200; round++) {
        VeltoAttrList *list = velto_attr_list_new();
        for (int i = 0, n = (int) below(6); i < n; i++) {
            // s is at most 23 and e lies between s + 1 and N, so no range is empty: s = 23 leaves
            // below(1) = 0 and e = 24.
            guint s = below(N), e = s + 1 + below(N - s);
            velto_attr_list_insert(list, make({below(2) ? 'W' : 'U', (int) below(3), s, e}));
        }
        // The model takes its first values from the list itself, overlaps included, so what is
        // under test is how the later steps alter them. Index 0 is weight and 1 is underline, in
        // the order of types.
        std::vector<std::vector<int>> model(2);
        for (int t = 0; t < 2; t++) {
            for (guint at = 0; at < N; at++)
                model[t].push_back(shown(list, types[t], at));
        }
        std::string steps = describe(list);
        for (int step = 0; step < 8; step++) {
            int t = (int) below(2);
            // About one step in four deletes text; the others change an attribute.
            if (below(4) == 0) {
                // pos may equal the text's length, and removed reaches at most to its end: with 24
                // bytes and pos 20, below(5) gives 0 to 4. An emptied text still works, with both
                // being 0.
                guint pos = below((guint) model[0].size() + 1);
                guint removed = below((guint) model[0].size() - pos + 1);
                velto_attr_list_update(list, (int) pos, (int) removed, 0);
                // A deletion takes bytes from the text, which both types share, so both models
                // shrink. They keep equal lengths, and that lets model[0] stand for the text's
                // length above.
                for (auto &m : model)
                    m.erase(m.begin() + pos, m.begin() + pos + removed);
                steps += " | delete " + std::to_string(pos) + "+" + std::to_string(removed);
            } else {
                // The range is drawn from the original 24 bytes and may reach past a text that has
                // shrunk. A deletion moves such indices down by as much as the text's end, so they
                // stay outside the model: with 20 bytes left, index 22 goes to 17 when 5 are
                // removed and the end goes to 15.
                guint s = below(N), e = s + 1 + below(N - s);
                Spec c = {t ? 'U' : 'W', (int) below(3), s, e};
                VeltoAttribute *a = make(c);
                // The attribute is described before the change, because afterwards it belongs to
                // the list and may have been merged into another.
                steps += " | change " + describe(a);
                velto_attr_list_change(list, a);
                for (guint at = s; at < e && at < model[t].size(); at++)
                    model[t][at] = c.value;
            }
            // A fatal assertion ends the test at the first wrong step, so the message holds just
            // the steps that led to it.
            ASSERT_TRUE(sorted(list)) << steps << " -> " << describe(list);
            // Both types are compared after each step, so a change of one type that disturbs the
            // other is caught too.
            for (int k = 0; k < 2; k++) {
                for (guint at = 0; at < model[k].size(); at++) {
                    ASSERT_EQ(shown(list, types[k], at), model[k][at])
                        << steps << " -> " << describe(list) << " at " << at;
                }
            }
        }
        velto_attr_list_unref(list);
    }
}

struct Range {
    int start, end;
    std::string attrs; // velto_attr_iterator_get_attrs()
    int weight;        // velto_attr_iterator_get(WEIGHT), -1 for none

    // Comparing member by member lets EXPECT_EQ compare whole vectors of ranges.
    bool operator==(const Range &) const = default;
};

// GoogleTest finds this through the namespace of Range and uses it to print the ranges when a
// comparison fails.
std::ostream &operator<<(std::ostream &out, const Range &r)
{
    return out << "[" << r.start << "," << r.end << ") {" << r.attrs << "} W" << r.weight;
}

// Starts at the iterator's present range, not at the list's beginning, and leaves it at the last
// one. The loop tests at its end because even an empty list has one range to report.
std::vector<Range> walk(VeltoAttrIterator *it)
{
    std::vector<Range> out;
    do {
        Range r;
        velto_attr_iterator_range(it, &r.start, &r.end);
        GSList *attrs = velto_attr_iterator_get_attrs(it);
        for (GSList *l = attrs; l; l = l->next)
            r.attrs += (r.attrs.empty() ? "" : " ") + describe((VeltoAttribute *) l->data);
        // The attributes in this list are copies that belong to the caller, so they are destroyed
        // along with the list nodes. The result of velto_attr_iterator_get() below is only read
        // and not freed.
        g_slist_free_full(attrs, (GDestroyNotify) velto_attribute_destroy);
        VeltoAttribute *w = velto_attr_iterator_get(it, VELTO_ATTR_WEIGHT);
        r.weight = w ? w->value.integer : -1;
        out.push_back(r);
    } while (velto_attr_iterator_next(it));
    return out;
}

TEST(AttrIterator, WalksOverlappingRanges)
{
    VeltoAttrList *list = list_of({{'W', 700, 0, 6}, {'U', 1, 3, 9}, {'W', 400, 4, 5}});
    VeltoAttrIterator *it = velto_attr_list_get_iterator(list);
    // A new range begins wherever an attribute starts or ends: 0, 3, 4, 5, 6 and 9. From 4 to 5
    // both weights are listed, while the single lookup gives the later one, 400.
    const std::vector<Range> expected = {
        {0, 3, "W700[0,6)", 700},
        {3, 4, "W700[0,6) U1[3,9)", 700},
        {4, 5, "W700[0,6) U1[3,9) W400[4,5)", 400},
        {5, 6, "W700[0,6) U1[3,9)", 700},
        {6, 9, "U1[3,9)", -1},
        {9, G_MAXINT, "", -1},
    };
    EXPECT_EQ(walk(it), expected);
    // At the end it stays at the last range.
    EXPECT_FALSE(velto_attr_iterator_next(it));
    int start = 0, end = 0;
    velto_attr_iterator_range(it, &start, &end);
    EXPECT_EQ(start, 9);
    EXPECT_EQ(end, G_MAXINT);
    velto_attr_iterator_destroy(it);

    // The list changed after the iterator was made: the iterator walks it
    // as it was, and a copy goes on from where the original is.
    it = velto_attr_list_get_iterator(list);
    // This replaces both weights in the list, so an iterator that read the live list would now
    // report 300.
    velto_attr_list_change(list, make({'W', 300, 0, 20}));
    ASSERT_TRUE(velto_attr_iterator_next(it));
    VeltoAttrIterator *copy = velto_attr_iterator_copy(it);
    velto_attr_iterator_destroy(it);
    // The original had moved on once before it was copied, so the copy starts at the second
    // expected range; destroying the original first shows that the copy does not lean on it.
    std::vector<Range> rest(expected.begin() + 1, expected.end());
    EXPECT_EQ(walk(copy), rest);
    velto_attr_iterator_destroy(copy);
    velto_attr_list_unref(list);
}

TEST(AttrIterator, WholeTextAndEmptyLists)
{
    VeltoAttrList *list = list_of({{'R', 2, 0, END}, {'W', 700, 3, END}});
    VeltoAttrIterator *it = velto_attr_list_get_iterator(list);
    // Ranges are reported as int, so the open end comes out as G_MAXINT, while the attributes keep
    // their own end mark.
    EXPECT_EQ(walk(it), (std::vector<Range>{{0, 3, "R2[0,end)", -1},
                                            {3, G_MAXINT, "R2[0,end) W700[3,end)", 700}}));
    velto_attr_iterator_destroy(it);
    velto_attr_list_unref(list);

    list = velto_attr_list_new();
    it = velto_attr_list_get_iterator(list);
    EXPECT_EQ(walk(it), (std::vector<Range>{{0, G_MAXINT, "", -1}}));
    velto_attr_iterator_destroy(it);
    velto_attr_list_unref(list);

    // A boxed copy outlives the list and the original.
    list = list_of({{'W', 700, 1, 2}});
    it = velto_attr_list_get_iterator(list);
    auto *boxed = (VeltoAttrIterator *) g_boxed_copy(VELTO_TYPE_ATTR_ITERATOR, it);
    velto_attr_list_unref(list);
    velto_attr_iterator_destroy(it);
    // The first range, [0,1), has no weight, so one step is needed before the lookup can give 700.
    ASSERT_TRUE(velto_attr_iterator_next(boxed));
    EXPECT_EQ(velto_attr_iterator_get(boxed, VELTO_ATTR_WEIGHT)->value.integer, 700);
    g_boxed_free(VELTO_TYPE_ATTR_ITERATOR, boxed);
    EXPECT_EQ(velto_attr_iterator_copy(nullptr), nullptr);
    velto_attr_iterator_destroy(nullptr);
}

// Indices past G_MAXINT, which ranges cannot report, never make an empty
// range: they count as G_MAXINT, where the last range ends, and an
// attribute that starts there covers nothing.
TEST(AttrIterator, IndicesPastMaxIntMakeNoEmptyRange)
{
    const guint big = (guint) G_MAXINT;
    const struct {
        const char *note;
        std::vector<Spec> specs;
        // Only the reported ranges are cut at G_MAXINT; the attributes still print their own
        // indices. With ends past G_MAXINT, R2 starts at big - 1 and gets the last single-byte
        // range, while W400[big+1,big+2) shrinks to nothing and appears nowhere.
        std::vector<Range> expected;
    } cases[] = {
        {"an attribute wholly past G_MAXINT",
         {{'W', 700, big + 5, big + 10}},
         {{0, G_MAXINT, "", -1}}},
        {"one from G_MAXINT to the end", {{'W', 700, big, END}}, {{0, G_MAXINT, "", -1}}},
        {"ends past G_MAXINT",
         {{'U', 1, 5, big + 3}, {'R', 2, big - 1, END}, {'W', 400, big + 1, big + 2}},
         {{0, 5, "", -1},
          {5, G_MAXINT - 1, "U1[5," + std::to_string(big + 3) + ")", -1},
          {G_MAXINT - 1, G_MAXINT,
           "U1[5," + std::to_string(big + 3) + ") R2[" + std::to_string(big - 1) + ",end)", -1}}},
        {"ends at G_MAXINT",
         {{'W', 700, 2, big}, {'U', 1, 3, END}},
         {{0, 2, "", -1},
          {2, 3, "W700[2," + std::to_string(big) + ")", 700},
          {3, G_MAXINT, "W700[2," + std::to_string(big) + ") U1[3,end)", 700}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.note);
        VeltoAttrList *list = list_of(c.specs);
        VeltoAttrIterator *it = velto_attr_list_get_iterator(list);
        EXPECT_EQ(walk(it), c.expected);
        velto_attr_iterator_destroy(it);
        velto_attr_list_unref(list);
    }
}

TEST(AttrListFilter, TakesChosenAttributesOutInOrder)
{
    VeltoAttrList *list =
        list_of({{'W', 700, 0, 4}, {'U', 1, 1, 5}, {'W', 400, 2, 6}, {'R', 3, 3, 7}});
    // The lambda captures nothing, so it converts to the plain function pointer the library takes;
    // any state has to come through the data pointer.
    auto is_weight = [](VeltoAttribute *a, gpointer) -> gboolean {
        return a->type == VELTO_ATTR_WEIGHT;
    };
    VeltoAttrList *weights = velto_attr_list_filter(list, is_weight, nullptr);
    ASSERT_NE(weights, nullptr);
    EXPECT_EQ(describe(weights), "W700[0,4) W400[2,6)");
    EXPECT_EQ(describe(list), "U1[1,5) R3[3,7)");
    // With no weight left to choose, the result is NULL instead of an empty list, and the source
    // stays as it was.
    EXPECT_EQ(velto_attr_list_filter(list, is_weight, nullptr), nullptr);
    EXPECT_EQ(describe(list), "U1[1,5) R3[3,7)");

    // The data reaches the function, once per attribute; one that
    // inserts into the list as it goes sees only those that were there.
    int calls = 0;
    auto count = [](VeltoAttribute *, gpointer data) -> gboolean {
        ++*(int *) data;
        return FALSE;
    };
    EXPECT_EQ(velto_attr_list_filter(list, count, &calls), nullptr);
    EXPECT_EQ(calls, 2);
    auto grow = [](VeltoAttribute *a, gpointer data) -> gboolean {
        if (a->type == VELTO_ATTR_UNDERLINE)
            velto_attr_list_insert((VeltoAttrList *) data, make({'R', 9, 0, 1}));
        return TRUE;
    };
    // Both old attributes are taken. R9[0,1) is inserted during the first call and stays, although
    // its start places it ahead of them.
    VeltoAttrList *taken = velto_attr_list_filter(list, grow, list);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(describe(taken), "U1[1,5) R3[3,7)");
    EXPECT_EQ(describe(list), "R9[0,1)");
    velto_attr_list_unref(taken);
    velto_attr_list_unref(weights);
    velto_attr_list_unref(list);
}

// The function is handed copies, so it may change the list as it goes:
// what it chose comes out as it saw it, and of the list's attributes only
// those its changes left as they were are taken out.
TEST(AttrListFilter, FunctionMayChangeTheList)
{
    struct Call {
        void (*act)(VeltoAttrList *list); // on the first call
        int calls = 0;
        VeltoAttrList *list = nullptr;
    };
    auto weights_after = [](VeltoAttribute *a, gpointer data) -> gboolean {
        auto *call = (Call *) data;
        // The list is altered once, in the call for the first attribute, W700[0,4), before the
        // function has chosen anything.
        if (call->calls++ == 0)
            call->act(call->list);
        // The type is read after the list may have freed its own attribute, which works because
        // the function holds a copy.
        return a->type == VELTO_ATTR_WEIGHT;
    };
    const struct {
        const char *note;
        void (*act)(VeltoAttrList *list);
        // Whether an attribute is taken out depends on that very attribute being unaltered, not on
        // an equal one being there. After the split, W700[0,1) and W700[2,4) stay while the
        // untouched W400[2,6) goes; of two equal W400[2,6), the inserted one stays.
        const char *taken, *left;
    } cases[] = {
        {"nothing", [](VeltoAttrList *) {}, "W700[0,4) W400[2,6)", "U1[1,5) R3[3,7)"},
        {"a change over the weights frees them",
         [](VeltoAttrList *l) {
             velto_attr_list_change(l, make({'W', 300, 0, 8}));
         },
         "W700[0,4) W400[2,6)", "W300[0,8) U1[1,5) R3[3,7)"},
        {"a change that splits one",
         [](VeltoAttrList *l) {
             velto_attr_list_change(l, make({'W', 300, 1, 2}));
         },
         "W700[0,4) W400[2,6)", "W700[0,1) U1[1,5) W300[1,2) W700[2,4) R3[3,7)"},
        {"an edit that removes the text",
         [](VeltoAttrList *l) { velto_attr_list_update(l, 0, 10, 0); }, "W700[0,4) W400[2,6)", ""},
        {"an edit that moves the ranges",
         [](VeltoAttrList *l) { velto_attr_list_update(l, 1, 0, 2); }, "W700[0,4) W400[2,6)",
         "W700[0,6) U1[3,7) W400[4,8) R3[5,9)"},
        {"an edit after the weights", [](VeltoAttrList *l) { velto_attr_list_update(l, 6, 1, 0); },
         "W700[0,4) W400[2,6)", "U1[1,5) R3[3,6)"},
        {"an insertion of an equal weight",
         [](VeltoAttrList *l) {
             velto_attr_list_insert(l, make({'W', 400, 2, 6}));
         },
         "W700[0,4) W400[2,6)", "U1[1,5) W400[2,6) R3[3,7)"},
        {"a filter of its own",
         [](VeltoAttrList *l) {
             auto rises = [](VeltoAttribute *a, gpointer) -> gboolean {
                 return a->type == VELTO_ATTR_RISE;
             };
             velto_attr_list_unref(velto_attr_list_filter(l, rises, nullptr));
         },
         "W700[0,4) W400[2,6)", "U1[1,5)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.note);
        VeltoAttrList *list =
            list_of({{'W', 700, 0, 4}, {'U', 1, 1, 5}, {'W', 400, 2, 6}, {'R', 3, 3, 7}});
        Call call{c.act, 0, list};
        VeltoAttrList *taken = velto_attr_list_filter(list, weights_after, &call);
        // The function sees all four attributes the list began with, even when the first call
        // emptied it.
        EXPECT_EQ(call.calls, 4);
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(describe(taken), c.taken);
        EXPECT_EQ(describe(list), c.left);
        velto_attr_list_unref(taken);
        velto_attr_list_unref(list);
    }

    // A function that lets go of the list's last hold: the list lasts
    // until the filter is done with it.
    VeltoAttrList *list = list_of({{'W', 700, 0, 4}, {'U', 1, 1, 5}});
    // The callback drops the only reference, so the test must not release this list again.
    Call call{[](VeltoAttrList *l) { velto_attr_list_unref(l); }, 0, list};
    VeltoAttrList *taken = velto_attr_list_filter(list, weights_after, &call);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(describe(taken), "W700[0,4)");
    velto_attr_list_unref(taken);
}

TEST(AttributeViews, OneViewPerValueKind)
{
    VeltoFontDescription *desc = velto_font_description_from_string("Serif 9");
    VeltoLanguage *fr = velto_language_from_string("fr");
    const struct {
        VeltoAttribute *attr;
        const char *kind; // the one view that is not NULL
    } cases[] = {
        {velto_attr_weight_new(VELTO_WEIGHT_BOLD), "int"},
        {velto_attr_underline_new(VELTO_UNDERLINE_DOUBLE), "int"},
        {velto_attr_size_new(12 * VELTO_SCALE), "int"},
        {velto_attr_scale_new(1.25), "float"},
        {velto_attr_line_height_new(1.5), "float"},
        {velto_attr_family_new("Sans"), "string"},
        {velto_attr_font_features_new("smcp"), "string"},
        {velto_attr_foreground_new(1, 2, 3), "color"},
        {velto_attr_overline_color_new(4, 5, 6), "color"},
        {velto_attr_font_desc_new(desc), "font_desc"},
        {velto_attr_language_new(fr), "language"},
    };
    // Each attribute is put to all six views, and just the one for its kind may answer.
    for (const auto &c : cases) {
        const VeltoAttribute *a = c.attr;
        std::string kind = c.kind;
        EXPECT_EQ(velto_attribute_as_int(a) != nullptr, kind == "int") << c.kind;
        EXPECT_EQ(velto_attribute_as_float(a) != nullptr, kind == "float") << c.kind;
        EXPECT_EQ(velto_attribute_as_string(a) != nullptr, kind == "string") << c.kind;
        EXPECT_EQ(velto_attribute_as_color(a) != nullptr, kind == "color") << c.kind;
        EXPECT_EQ(velto_attribute_as_font_desc(a) != nullptr, kind == "font_desc") << c.kind;
        EXPECT_EQ(velto_attribute_as_language(a) != nullptr, kind == "language") << c.kind;
        if (kind == "int") {
            EXPECT_EQ(velto_attribute_as_int(a)->value, a->value.integer);
        } else if (kind == "float") {
            EXPECT_EQ(velto_attribute_as_float(a)->value, a->value.real);
        }
    }
    // The indices here and below follow the order of the table: 6 is font features, 8 overline
    // color, 9 font description and 10 language. A new row belongs at the end.
    EXPECT_STREQ(velto_attribute_as_string(cases[6].attr), "smcp");
    const VeltoColor *color = velto_attribute_as_color(cases[8].attr);
    // The weights 1, 10 and 100 make a mix-up of channels visible: 4 + 50 + 600 = 654, but red and
    // green swapped would give 645.
    EXPECT_EQ(color->red + color->green * 10 + color->blue * 100, 654);
    EXPECT_TRUE(velto_font_description_equal(velto_attribute_as_font_desc(cases[9].attr), desc));
    EXPECT_EQ(velto_attribute_as_language(cases[10].attr), fr);
    // The views point into the attributes, so these are destroyed only after the last view has
    // been read.
    for (const auto &c : cases)
        velto_attribute_destroy(c.attr);
    velto_font_description_free(desc);

    // No view of nothing, of an attribute that is none, or of an unknown type.
    EXPECT_EQ(velto_attribute_as_int(nullptr), nullptr);
    VeltoAttribute odd = {};
    EXPECT_EQ(velto_attribute_as_int(&odd), nullptr);
    odd.type = (VeltoAttrType) 60; // past the last type, inside the enumeration's range
    EXPECT_EQ(velto_attribute_as_int(&odd), nullptr);
    EXPECT_EQ(velto_attribute_as_string(&odd), nullptr);
}

} // namespace
