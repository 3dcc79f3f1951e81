// SPDX-License-Identifier: MIT
// Carets, cursor motion, selections and hit testing on positioned lines
// (cursor.cc), from each line's caret table (caret-table.cc): the
// graphemes of the line in visual and logical order with their extents,
// made on the first query and kept until the line is positioned again.
#pragma once

#include "layout/layout-internal.hh"

#include <vector>

namespace velto {

// A grapheme of a line as it shows (or the text an ellipsis stands for).
struct CaretCell {
    int start = 0, end = 0; // bytes of the layout text
    int x0 = 0, x1 = 0;     // left and right edge in layout coordinates
    int chars = 0;          // characters in [start, end)
    int run = 0;            // the table's run holding it
    bool rtl = false;       // of a right-to-left bidi level
    bool backward = false;  // its text runs from right to left on the line
    bool ellipsis = false;
};

// A cursor position of a line at the x of its strong or weak caret.
struct CaretStop {
    int x = 0, index = 0;
};

struct CaretTable {
    std::vector<CaretCell> cells; // left to right
    std::vector<int> reach;       // per cell, the largest x1 up to it
    std::vector<int> logical;     // cell numbers by their text
    std::vector<int> starts;      // the start of each cell of `logical`
    // Per run of the line with text: past its last entry in `logical`.
    std::vector<int> run_logical_end;
    std::vector<int> positions; // the line's cursor positions, in text order
    // [0] by the strong caret, [1] by the weak one: the positions left to
    // right, and each position's place among them.
    std::vector<CaretStop> stops[2];
    std::vector<int> rank[2];
};

// The caret table of line, made when first asked for.
const CaretTable &line_carets(const LayoutImpl *impl, const Line &line);

// The cell holding byte index, or NULL.
const CaretCell *cell_at(const CaretTable &t, int index);

// The byte index past the text of line.
int line_end_index(const Line &line);

// The edges of a cell where its text starts and ends.
int leading_x(const CaretCell &c);
int trailing_x(const CaretCell &c);

// The strong and weak caret x of index on line from its table, where a
// cell starts or ends at index (either may be NULL).
void carets_of(const Line &line, const CaretTable &t, int index, int *strong, int *weak);

// The layout x of the line's logical left edge: line-relative x counts
// from it (a right-to-left line's hanging space is left of it).
int line_origin(const Line &line);

// Hit testing within line at layout x: the grapheme at x and its
// characters when x is in its trailing half.  False, with the nearest end
// of the line, when x is outside the line.
bool line_x_hit(const LayoutImpl *impl, const Line &line, int x, int *index, int *trailing);

// The rectangle of the grapheme holding index on line (layout
// coordinates; right to left: x at its right edge, width negative).
VeltoRectangle grapheme_rect(const LayoutImpl *impl, const Line &line, int index);

// index on line moved back to a cursor position: the start of its
// grapheme, of the ellipsis that hides it, or the end of the line.
int position_on_line(const LayoutImpl *impl, const Line &line, int index);

// The strong and weak caret x (layout coordinates) of the cursor position
// index on line.
void caret_x(const LayoutImpl *impl, const Line &line, int index, int *strong, int *weak);

// x of the leading (trailing > 0: trailing) edge of the grapheme at index
// on line, in layout coordinates; the line's start or end edge for an index
// before or after its text.
int index_x(const LayoutImpl *impl, const Line &line, int index, int trailing);

// The stretches of [start, end) on line as pairs of layout x, left to
// right.
void line_ranges(const LayoutImpl *impl, const Line &line, int start, int end,
                 std::vector<int> &out);

// The number of the line holding byte index (the last line starting at or
// before it), or -1 for a layout without lines.
int line_number_at(const LayoutImpl *impl, int index);
// The number of the line at layout y: the one whose top to the next
// line's top holds it, clamped to the first and last line; -1 without
// lines.
int line_number_at_y(const LayoutImpl *impl, int y, bool *inside);

// A byte index of the text that callers give, checked: outside the text
// it is clamped, inside a character moved to its start; both warn (as
// func).
int checked_index(const LayoutImpl *impl, int index, const char *func);

// The paragraph holding byte index (the last starting at or before it),
// or NULL.
const Paragraph *paragraph_at(const LayoutImpl *impl, int index);

// The cursor position after index by one grapheme, within its paragraph.
int next_position(const LayoutImpl *impl, int index);
// After ensure_lazy: the number of the line of the cursor at index with
// trailing (past its grapheme when trailing > 0), its paragraph made
// current, and index made that cursor position on the line; -1 without
// lines.
int settled_cursor_line(LayoutImpl *impl, int &index, int trailing);

} // namespace velto
