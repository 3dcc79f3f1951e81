// SPDX-License-Identifier: MIT
/* velto-view: the registry of selectable backends. */
#include "viewer.h"

/* A backend whose unit is not linked in leaves its record's address NULL
 * and is simply not offered. */
extern const Viewer veltocairo_viewer __attribute__((weak));
extern const Viewer veltoxft_viewer __attribute__((weak));
extern const Viewer veltoft2_viewer __attribute__((weak));
extern const Viewer veltox_viewer __attribute__((weak));
#ifdef VELTO_VIEW_TEST_BACKEND
extern const Viewer test_viewer;
#endif

static const Viewer *const candidates[] = {
    &veltocairo_viewer, &veltoxft_viewer, &veltoft2_viewer, &veltox_viewer,
#ifdef VELTO_VIEW_TEST_BACKEND
    &test_viewer,
#endif
};

const Viewer *viewers[G_N_ELEMENTS(candidates) + 1];

static bool fill_registry()
{
    size_t n = 0;
    for (const Viewer *record : candidates)
        if (record)
            viewers[n++] = record;
    viewers[n] = NULL;
    return true;
}

[[maybe_unused]] static const bool registry_filled = fill_registry();
