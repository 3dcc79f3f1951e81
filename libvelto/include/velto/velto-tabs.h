/* SPDX-License-Identifier: MIT */
/* Velto tab stops: where the tabs of a layout's lines advance to. */
#ifndef VELTO_TABS_H
#define VELTO_TABS_H

#include <velto/velto-types.h>

G_BEGIN_DECLS

/**
 * VeltoTabAlign:
 * @VELTO_TAB_LEFT: the text after the tab starts at the stop
 * @VELTO_TAB_RIGHT: the text after the tab ends at the stop
 * @VELTO_TAB_CENTER: the text after the tab is centred on the stop
 * @VELTO_TAB_DECIMAL: the decimal point of the text after the tab is at the stop
 *
 * How the text that follows a tab, up to the next tab or the line's end,
 * is placed at its tab stop.  In a right-to-left paragraph the stops are
 * mirrored: they are measured from the right edge, a left stop places the
 * text's right (starting) edge at the stop and a right stop its left one.
 */
typedef enum {
    VELTO_TAB_LEFT,
    VELTO_TAB_RIGHT,
    VELTO_TAB_CENTER,
    VELTO_TAB_DECIMAL
} VeltoTabAlign;

GType velto_tab_align_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_TAB_ALIGN (velto_tab_align_get_type())

/**
 * VeltoTabArray:
 *
 * A list of tab stops for velto_layout_set_tabs(): for each, an alignment,
 * a position from the start of the line and a decimal point.
 */
typedef struct _VeltoTabArray VeltoTabArray;

GType velto_tab_array_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_TAB_ARRAY (velto_tab_array_get_type())

/**
 * velto_tab_array_new:
 * @initial_size: the number of stops, each at position 0, left aligned
 * @positions_in_pixels: whether positions are in device units (else in
 *   Velto units)
 *
 * A new list of tab stops.  Past the last stop, stops follow at the
 * distance between the last two (or, with one stop, at multiples of its
 * position), with the last one's alignment and decimal point.
 *
 * Returns: (transfer full): the new array, to free with velto_tab_array_free()
 */
VeltoTabArray *velto_tab_array_new(int initial_size, gboolean positions_in_pixels);
/**
 * velto_tab_array_copy:
 * @array: (nullable): a tab array
 *
 * A copy of a tab array.
 *
 * Returns: (transfer full) (nullable): the copy, NULL when @array is NULL
 */
VeltoTabArray *velto_tab_array_copy(const VeltoTabArray *array);
/**
 * velto_tab_array_free:
 * @array: (nullable): a tab array
 *
 * Frees a tab array.
 */
void velto_tab_array_free(VeltoTabArray *array);
/**
 * velto_tab_array_get_size:
 * @array: a tab array
 *
 * The number of stops of the array.
 *
 * Returns: the number of stops
 */
int velto_tab_array_get_size(const VeltoTabArray *array);
/**
 * velto_tab_array_resize:
 * @array: a tab array
 * @new_size: the new number of stops
 *
 * Changes the number of stops; new ones are left stops at position 0.
 */
void velto_tab_array_resize(VeltoTabArray *array, int new_size);
/**
 * velto_tab_array_set_tab:
 * @array: a tab array
 * @tab_index: the stop's index, from 0; the array grows to hold it
 * @alignment: how the text after the tab is placed at the stop
 * @location: the stop's position from the start of the line, in the
 *   array's units
 *
 * Sets one tab stop.  Stops are expected in increasing positions.
 */
void velto_tab_array_set_tab(VeltoTabArray *array, int tab_index, VeltoTabAlign alignment,
                             int location);
/**
 * velto_tab_array_get_tab:
 * @array: a tab array
 * @tab_index: the stop's index, from 0
 * @alignment: (out) (optional): the stop's alignment
 * @location: (out) (optional): its position, in the array's units
 *
 * Reads one tab stop; an index past the end gives a left stop at 0.
 */
void velto_tab_array_get_tab(const VeltoTabArray *array, int tab_index, VeltoTabAlign *alignment,
                             int *location);
/**
 * velto_tab_array_get_positions_in_pixels:
 * @array: a tab array
 *
 * Whether the positions are in device units.
 *
 * Returns: %TRUE for device units, %FALSE for Velto units
 */
gboolean velto_tab_array_get_positions_in_pixels(const VeltoTabArray *array);
/**
 * velto_tab_array_set_decimal_point:
 * @array: a tab array
 * @tab_index: the stop's index, from 0; the array grows to hold it
 * @decimal_point: the character a decimal stop aligns, or 0 for the
 *   default '.'
 *
 * Sets the decimal point of a %VELTO_TAB_DECIMAL stop.  Text after the
 * tab without that character aligns as if it followed the text.
 */
void velto_tab_array_set_decimal_point(VeltoTabArray *array, int tab_index, gunichar decimal_point);
/**
 * velto_tab_array_get_decimal_point:
 * @array: a tab array
 * @tab_index: the stop's index, from 0
 *
 * The decimal point of a stop.
 *
 * Returns: the character set with velto_tab_array_set_decimal_point(), or
 *   0 for the default '.'
 */
gunichar velto_tab_array_get_decimal_point(const VeltoTabArray *array, int tab_index);

G_END_DECLS

#endif /* VELTO_TABS_H */
