// SPDX-License-Identifier: MIT
// Tab stops: the boxed VeltoTabArray and where a tab advances to.
#include "layout/tabs.hh"
#include "base/units.hh"

#include <algorithm>
#include <climits>
#include <mutex>

namespace velto {

// Keeps an array of tab stops and works out where a tab at a given position advances to. Lookups
// and comparisons go through stop_position, which turns a stop's location into layout units, so
// arrays in pixels and in units share one path. The lookup caches the running maximum of the
// positions in reach and rebuilds it when its size differs from that of stops. Code that moves
// stops in place must therefore clear reach.
static int stop_position(const VeltoTabArray *tabs, size_t i)
{
    int64_t v = tabs->stops[i].location;
    if (tabs->positions_in_pixels)
        v *= VELTO_SCALE;
    return unit_clamp(v);
}

// With stops at 100, 50 and 200, reach is 100, 100, 200: x = 60 gives 100 and x = 100 gives 200,
// the stop at 50 being passed over. Where reach first exceeds x, that stop itself raised the
// maximum, so its own position lies past x.
TabStop next_tab_stop(const VeltoTabArray *tabs, int x, int default_width)
{
    const size_t n = tabs ? tabs->stops.size() : 0;
    if (n && tabs->reach.size() != n) {
        tabs->reach.resize(n);
        int farthest = INT_MIN;
        for (size_t i = 0; i < n; i++)
            tabs->reach[i] = farthest = std::max(farthest, stop_position(tabs, i));
    }
    // The first stop past x is where the farthest position so far first
    // passes x.
    if (n && tabs->reach[n - 1] > x) {
        size_t i =
            std::upper_bound(tabs->reach.begin(), tabs->reach.end(), x) - tabs->reach.begin();
        const auto &s = tabs->stops[i];
        return {stop_position(tabs, i), s.alignment, s.decimal_point ? s.decimal_point : '.'};
    }
    // Past the stops, the gap between the last two repeats; a single stop repeats its own
    // position. Without a positive gap the default width steps in.
    int last = n ? stop_position(tabs, n - 1) : 0;
    int step = n >= 2 ? last - stop_position(tabs, n - 2) : last;
    if (step <= 0)
        step = default_width;
    VeltoTabAlign alignment = n ? tabs->stops[n - 1].alignment : VELTO_TAB_LEFT;
    gunichar point = n && tabs->stops[n - 1].decimal_point ? tabs->stops[n - 1].decimal_point : '.';
    // Without a positive step the tab stays at x, which also keeps the division below from a zero
    // divisor. x < last happens only with no stops and a negative x, which goes to 0.
    if (step <= 0 || x < last)
        return {std::max(x, last), alignment, point};
    // The + 1 makes the result pass x even when x is on a stop: after stops at 100 and 150, x =
    // 170 gives 200 and x = 200 gives 250. The sum is 64-bit until clamped.
    int64_t k = ((int64_t) x - last) / step + 1;
    return {unit_clamp(last + k * step), alignment, point};
}

// NULL equals an empty array. Positions compare in layout units, so 10 in pixels matches 10 *
// VELTO_SCALE in units, and an unset decimal point matches '.'.
bool tab_arrays_equal(const VeltoTabArray *a, const VeltoTabArray *b)
{
    const size_t n = a ? a->stops.size() : 0;
    if (n != (b ? b->stops.size() : 0))
        return false;
    if (n == 0)
        return true;
    for (size_t i = 0; i < n; i++) {
        const auto &s = a->stops[i], &t = b->stops[i];
        if (stop_position(a, i) != stop_position(b, i) || s.alignment != t.alignment ||
            (s.decimal_point ? s.decimal_point : '.') != (t.decimal_point ? t.decimal_point : '.'))
            return false;
    }
    return true;
}

} // namespace velto

using namespace velto;

// GObject keeps a pointer to this table, so it must stay static; the zero entry ends it.
static const GEnumValue tab_align_values[] = {{VELTO_TAB_LEFT, "VELTO_TAB_LEFT", "left"},
                                              {VELTO_TAB_RIGHT, "VELTO_TAB_RIGHT", "right"},
                                              {VELTO_TAB_CENTER, "VELTO_TAB_CENTER", "center"},
                                              {VELTO_TAB_DECIMAL, "VELTO_TAB_DECIMAL", "decimal"},
                                              {0, nullptr, nullptr}};

// Sizes past this are refused: a stop per 16 bytes of the biggest array.
constexpr int kMaxTabs = 1 << 20;

extern "C" {

GType velto_tab_align_get_type(void)
{
    static std::once_flag once;
    static GType type = 0;
    std::call_once(once, [] {
        type = g_enum_register_static(g_intern_static_string("VeltoTabAlign"), tab_align_values);
    });
    return type;
}

G_DEFINE_BOXED_TYPE(VeltoTabArray, velto_tab_array, velto_tab_array_copy, velto_tab_array_free)

VeltoTabArray *velto_tab_array_new(int initial_size, gboolean positions_in_pixels)
{
    auto *array = new VeltoTabArray;
    array->positions_in_pixels = positions_in_pixels != 0;
    array->stops.resize((size_t) std::clamp(initial_size, 0, kMaxTabs));
    return array;
}

VeltoTabArray *velto_tab_array_copy(const VeltoTabArray *array)
{
    return array ? new VeltoTabArray(*array) : nullptr;
}

void velto_tab_array_free(VeltoTabArray *array)
{
    delete array;
}

int velto_tab_array_get_size(const VeltoTabArray *array)
{
    g_return_val_if_fail(array != nullptr, 0);
    return (int) array->stops.size();
}

void velto_tab_array_resize(VeltoTabArray *array, int new_size)
{
    g_return_if_fail(array != nullptr);
    array->stops.resize((size_t) std::clamp(new_size, 0, kMaxTabs));
    // Needed even if the size ends up the same: shrinking and growing back between lookups would
    // otherwise leave old positions that pass the size check.
    array->reach.clear();
}

void velto_tab_array_set_tab(VeltoTabArray *array, int tab_index, VeltoTabAlign alignment,
                             int location)
{
    g_return_if_fail(array != nullptr);
    g_return_if_fail(tab_index >= 0 && tab_index < kMaxTabs);
    g_return_if_fail(alignment >= VELTO_TAB_LEFT && alignment <= VELTO_TAB_DECIMAL);
    if ((size_t) tab_index >= array->stops.size())
        array->stops.resize((size_t) tab_index + 1);
    array->stops[(size_t) tab_index].alignment = alignment;
    array->stops[(size_t) tab_index].location = location;
    // A stop moved in place leaves the size as it was, which the lookup's check can't notice.
    array->reach.clear();
}

// The outputs are filled before the NULL check, so callers get left and 0 even then; an index out
// of range gives the same without a warning.
void velto_tab_array_get_tab(const VeltoTabArray *array, int tab_index, VeltoTabAlign *alignment,
                             int *location)
{
    bool in = array && tab_index >= 0 && (size_t) tab_index < array->stops.size();
    if (alignment)
        *alignment = in ? array->stops[(size_t) tab_index].alignment : VELTO_TAB_LEFT;
    if (location)
        *location = in ? array->stops[(size_t) tab_index].location : 0;
    g_return_if_fail(array != nullptr);
}

gboolean velto_tab_array_get_positions_in_pixels(const VeltoTabArray *array)
{
    g_return_val_if_fail(array != nullptr, FALSE);
    return array->positions_in_pixels;
}

void velto_tab_array_set_decimal_point(VeltoTabArray *array, int tab_index, gunichar decimal_point)
{
    g_return_if_fail(array != nullptr);
    g_return_if_fail(tab_index >= 0 && tab_index < kMaxTabs);
    if ((size_t) tab_index >= array->stops.size())
        array->stops.resize((size_t) tab_index + 1);
    // reach can stay: a decimal point moves no stop, and growth above shows as a size mismatch.
    array->stops[(size_t) tab_index].decimal_point = decimal_point;
}

// Returns 0 both for an index out of range and for a stop with no point set, not the '.' that
// lookups put in its place.
gunichar velto_tab_array_get_decimal_point(const VeltoTabArray *array, int tab_index)
{
    g_return_val_if_fail(array != nullptr, 0);
    if (tab_index < 0 || (size_t) tab_index >= array->stops.size())
        return 0;
    return array->stops[(size_t) tab_index].decimal_point;
}

} // extern "C"
