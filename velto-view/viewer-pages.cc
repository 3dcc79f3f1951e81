// SPDX-License-Identifier: MIT
/* velto-view: the page settings (--page-size, --page-numbers), the
 * checks that they go with the rest of the command line, and the choice
 * of where pages break. */
#include "viewer.h"

#include <math.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

/* The margin of a page when none is asked for: three quarters of an inch. */
static const int default_page_margin = 54;
/* The largest page side readers accept: 200 inches. */
static const double max_page_side = 14400.0;

typedef struct {
    const char *name;
    double width, height; /* points */
} PaperSize;

static const PaperSize paper_sizes[] = {
    {"a3", 841.89, 1190.55},  {"a4", 595.28, 841.89},   {"a5", 419.53, 595.28},
    {"letter", 612.0, 792.0}, {"legal", 612.0, 1008.0},
};

typedef struct {
    const char *suffix;
    double points; /* per unit */
} PageUnit;

static const PageUnit page_units[] = {
    {"pt", 1.0},
    {"mm", 72.0 / 25.4},
    {"in", 72.0},
};

/* A decimal number at *p, which moves past it; FALSE when there is none.
 * Only signs, digits and a point are read: "0x100" is no hexadecimal. */
static gboolean scan_side(const char **p, double *side)
{
    size_t length = strspn(*p, "+-0123456789.");
    if (length == 0)
        return FALSE;
    char *number = g_strndup(*p, length);
    char *end = NULL;
    *side = g_ascii_strtod(number, &end);
    gboolean whole = *end == '\0';
    g_free(number);
    *p += length;
    return whole;
}

/* "WxH" with an optional unit after H: the size in points, or FALSE. */
static gboolean parse_dimensions(const char *value, double *width, double *height)
{
    const char *p = value;
    if (!scan_side(&p, width) || (*p != 'x' && *p != 'X'))
        return FALSE;
    p++;
    if (!scan_side(&p, height))
        return FALSE;
    double scale = 1.0;
    if (*p) {
        const PageUnit *unit = NULL;
        for (const auto &u : page_units)
            if (g_ascii_strcasecmp(p, u.suffix) == 0)
                unit = &u;
        if (!unit)
            return FALSE;
        scale = unit->points;
    }
    *width *= scale;
    *height *= scale;
    return TRUE;
}

gboolean parse_page_size(const char *option_name, const char *value, gpointer data, GError **error)
{
    for (const auto &paper : paper_sizes)
        if (g_ascii_strcasecmp(value, paper.name) == 0) {
            opt_page_width = paper.width;
            opt_page_height = paper.height;
            return TRUE;
        }

    double width = 0.0, height = 0.0;
    if (!parse_dimensions(value, &width, &height)) {
        g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE,
                    "Argument for --page-size must be a3, a4, a5, letter, legal or "
                    "WIDTHxHEIGHT in pt (the default), mm or in, such as 210x297mm");
        return FALSE;
    }
    if (!(width >= 1.0 && height >= 1.0 && width <= max_page_side && height <= max_page_side)) {
        g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE,
                    "Argument for --page-size must give each side from 1 to %g points, "
                    "not %s",
                    max_page_side, value);
        return FALSE;
    }
    opt_page_width = width;
    opt_page_height = height;
    return TRUE;
}

gboolean page_output(void)
{
    return opt_page_width > 0.0;
}

static gboolean has_extension(const char *name, const char *extension)
{
    const char *dot = strrchr(name, '.');
    return dot && g_ascii_strcasecmp(dot + 1, extension) == 0;
}

gboolean check_page_options(GError **error)
{
    if (!page_output()) {
        if (opt_page_numbers)
            return refuse(error, "--page-numbers needs --page-size");
        return TRUE;
    }

    if (!opt_viewer->id || strcmp(opt_viewer->id, "cairo") != 0)
        return refuse(error, "--page-size needs the cairo backend");
    if (!opt_output || !(has_extension(opt_output, "pdf") || has_extension(opt_output, "ps")))
        return refuse(
            error,
            "--page-size writes PDF or PostScript only: the output file must end in .pdf or .ps");
    if (opt_display)
        return refuse(error, "--page-size writes a file and shows nothing: add -q (--no-display)");
    if (opt_rotate != 0.0)
        return refuse(error, "--rotate cannot be used with --page-size: pages are not rotated");
    if (opt_gravity != VELTO_GRAVITY_SOUTH)
        return refuse(error, "--gravity other than south cannot be used with --page-size");
    if (opt_runs > 1)
        return refuse(error, "--runs cannot be used with --page-size");

    if (!opt_margin_set)
        opt_margin_t = opt_margin_r = opt_margin_b = opt_margin_l = default_page_margin;
    if (opt_margin_t < 0 || opt_margin_r < 0 || opt_margin_b < 0 || opt_margin_l < 0)
        return refuse(error, "--margin must not be negative with --page-size");
    double room_width = opt_page_width - opt_margin_l - opt_margin_r;
    double room_height = opt_page_height - opt_margin_t - opt_margin_b;
    if (room_width < 1.0 || room_height < 1.0)
        return refuse(error, "--margin leaves no room for text on a page of %g x %g points",
                      opt_page_width, opt_page_height);
    if (opt_width > room_width)
        return refuse(error,
                      "--width %d is wider than the room between the page margins (%g points)",
                      opt_width, floor(room_width));
    return TRUE;
}

/* ------------------------------------------------------------ page breaks */

/* The rules a page break keeps, from the one that gives way last.  A
 * break is the index of the next page's first line; the line before it
 * ends the page. */
enum KeepRule {
    KEEP_WIDOWS_AND_ORPHANS, /* a paragraph of four lines or more leaves
                              * neither its first line alone at the foot
                              * nor its last alone at the head */
    KEEP_HEADINGS,           /* a one-line paragraph stays with the first
                              * two lines of the next */
    KEEP_SHORT_PARAGRAPHS,   /* a paragraph of two or three lines is whole */
    KEEP_RULES
};

static size_t paragraph_lines(const PageLine &line)
{
    return line.paragraph_end - line.paragraph;
}

static gboolean keeps_rule(const PageLine *lines, size_t first, size_t next, KeepRule rule)
{
    const PageLine &foot = lines[next - 1];
    const PageLine &head = lines[next];
    gboolean split = head.paragraph == foot.paragraph;
    switch (rule) {
    case KEEP_WIDOWS_AND_ORPHANS:
        return !split || paragraph_lines(foot) < 4 ||
               (next - 1 != foot.paragraph && next != foot.paragraph_end - 1);
    case KEEP_HEADINGS:
        if (paragraph_lines(foot) == 1)
            return FALSE;
        return !(split && next >= first + 2 && lines[next - 2].paragraph_end == foot.paragraph &&
                 paragraph_lines(lines[next - 2]) == 1);
    case KEEP_SHORT_PARAGRAPHS:
        return !split || paragraph_lines(foot) > 3;
    case KEEP_RULES:
        break;
    }
    return TRUE;
}

/* Whether a break before line next keeps the rules up to and including
 * last (the ones that give way after it). */
static gboolean keeps_rules(const PageLine *lines, size_t first, size_t next, int last)
{
    for (int rule = 0; rule <= last; rule++)
        if (!keeps_rule(lines, first, next, (KeepRule) rule))
            return FALSE;
    return TRUE;
}

/* Where the page that begins at first and could hold the lines up to
 * fullest - 1 ends: the last place, from fullest back, that keeps every
 * rule; when none does, the rules give way one by one (short paragraphs,
 * then headings, then widows and orphans), so a chain of kept paragraphs
 * longer than a page breaks at its last place that keeps the rest.  At
 * last, a page does not end inside a hyphenated word where the break can
 * move back by a line and still keep what it kept. */
static size_t choose_page_break(const PageLine *lines, size_t first, size_t fullest)
{
    for (int last = KEEP_RULES - 1; last >= 0; last--)
        for (size_t next = fullest; next > first; next--) {
            if (!keeps_rules(lines, first, next, last))
                continue;
            if (lines[next - 1].ends_in_word && next - 1 > first &&
                !lines[next - 2].ends_in_word && keeps_rules(lines, first, next - 1, last))
                return next - 1;
            return next;
        }
    return fullest;
}

size_t break_pages(const PageLine *lines, size_t first, size_t count, int room, size_t *starts)
{
    size_t pages = 0;
    while (first < count) {
        starts[pages++] = first;
        int origin = lines[first].top;
        size_t next = first;
        while (next < count && lines[next].bottom - origin <= room)
            next++;
        if (next == first)
            return 0;
        if (next < count)
            next = choose_page_break(lines, first, next);
        first = next;
    }
    return pages;
}
