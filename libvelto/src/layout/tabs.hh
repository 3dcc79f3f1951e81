// SPDX-License-Identifier: MIT
// Tab stops (tabs.cc): the public VeltoTabArray and the stop a tab at a
// given position advances to.
#pragma once

#include "velto-internal.hh"

#include <vector>

struct _VeltoTabArray {
    struct Stop {
        VeltoTabAlign alignment = VELTO_TAB_LEFT;
        int location = 0;
        gunichar decimal_point = 0; // 0: '.'
    };
    std::vector<Stop> stops;
    bool positions_in_pixels = false;
    // The farthest stop position among stops [0, i], in layout units, so
    // that the first stop past x is found by binary search also when the
    // stops are not in order.  Made when a tab is first placed, emptied
    // by every change of the stops; an array is read by the one layout
    // that holds it.
    mutable std::vector<int> reach;
};

namespace velto {

struct TabStop {
    int position; // layout units from the line's start
    VeltoTabAlign alignment;
    gunichar decimal_point; // never 0
};

// The first stop of tabs past x (layout units from the line's start);
// without tabs, or with none in them, the next multiple of default_width.
// A stop at x itself when no stop lies past it (default_width 0).
TabStop next_tab_stop(const VeltoTabArray *tabs, int x, int default_width);

// Whether two tab settings place every tab alike (NULL: the default
// stops, as is an array without stops).
bool tab_arrays_equal(const VeltoTabArray *a, const VeltoTabArray *b);

} // namespace velto
