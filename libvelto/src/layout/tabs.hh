// SPDX-License-Identifier: MIT
// Tab stops (tabs.cc): the public VeltoTabArray and the stop a tab at a
// given position advances to.
#pragma once

#include "velto-internal.h"

#include <vector>

struct _VeltoTabArray {
    struct Stop {
        VeltoTabAlign alignment = VELTO_TAB_LEFT;
        int location = 0;
        gunichar decimal_point = 0; // 0: '.'
    };
    std::vector<Stop> stops;
    bool positions_in_pixels = false;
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
