// SPDX-License-Identifier: MIT
// Soak: many layouts in one process, each of a random size (1 to 500
// points), family (30), language (10) and rotation, half of them markup
// with sizes of their own, laid out, measured and drawn with the cairo
// binding into a small image.  Prints the resident memory every 10,000
// layouts: it must stay bounded (the font map's caches are).  A plain
// program, not a timed test.
//
//   bench-soak [--layouts N] [--seed S] [--no-draw]
//     default 100000 layouts, seed 1, each drawn
#include <velto/velto.h>
#include <velto/velto-cairo.h>

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// clang-format off
const char *const families[30] = {
    "DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "DejaVu Sans Condensed",
    "Noto Sans", "Noto Serif", "Noto Sans Mono", "Noto Sans Arabic", "Noto Naskh Arabic",
    "Noto Kufi Arabic", "Noto Sans Hebrew", "Noto Sans Devanagari", "Noto Sans Thai",
    "Noto Sans Armenian", "Noto Sans Georgian", "Noto Sans Bengali", "Noto Sans Tamil",
    "Noto Sans Ethiopic", "Noto Sans Khmer", "Noto Sans Display", "Noto Serif Display",
    "WenQuanYi Micro Hei", "WenQuanYi Micro Hei Mono", "Inter", "Inter Display",
    "Noto Color Emoji", "Sans", "Serif", "Monospace", "Noto Sans Symbols",
};
// clang-format on

struct Language {
    const char *tag;
    const char *text;
};
// main picks from this table with pick(10), and from families with pick(30), so a change in the
// number of entries needs the same change there.
const Language languages[10] = {
    {"en", "Hello world, office waffle"},
    {"ar", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 "
           "\xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85"},
    {"ja", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87"},
    {"zh-cn", "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe4\xbd\x93"},
    {"he", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d"},
    {"hi", "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87"},
    {"th", "\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1\xe0\xb8\xaa\xe0\xb8\x94\xe0\xb8\xb5"},
    {"ru", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd0\xbc\xd0\xb8\xd1\x80"},
    {"el", "\xce\x93\xce\xb5\xce\xb9\xce\xac \xcf\x83\xce\xbf\xcf\x85"},
    {"de", "Gr\xc3\xbc\xc3\x9f Gott \xf0\x9f\x98\x80"},
};

// Resident memory in megabytes from /proc/self/status: all of it, and the
// part that is mapped font files.
struct Resident {
    // The -1 stays, and is printed as -1.0, when the figure could not be read.
    double total = -1, files = -1;
};

// Scans the status file line by line for two labels. atol skips the blanks after a label and stops
// at the unit, and dividing the kilobytes by 1024 gives megabytes: "VmRSS: 204800 kB" becomes
// 200.0.
Resident resident()
{
    Resident r;
    FILE *f = fopen("/proc/self/status", "r");
    if (!f)
        return r;
    char line[256];
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, "VmRSS:", 6) == 0)
            r.total = atol(line + 6) / 1024.0;
        else if (strncmp(line, "RssFile:", 8) == 0)
            r.files = atol(line + 8) / 1024.0;
    }
    fclose(f);
    return r;
}

void report(long layouts, double seconds)
{
    Resident r = resident();
    printf("%10ld %12.1f %12.1f %10.1f\n", layouts, r.total, r.files, seconds);
    // Flushed so that each row shows up during a long run even when the output goes to a pipe or
    // file.
    fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    long layouts = 100000;
    unsigned seed = 1;
    bool draw = true;
    // --no-draw is tested first because it takes no value and may come last. Any other last
    // argument ends the loop, which keeps argv[++i] inside the array; unknown arguments before it
    // are skipped.
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--no-draw") == 0)
            draw = false;
        else if (i + 1 == argc)
            break;
        else if (strcmp(argv[i], "--layouts") == 0)
            layouts = std::max(1L, atol(argv[++i]));
        else if (strcmp(argv[i], "--seed") == 0)
            seed = (unsigned) atol(argv[++i]);
    }
    // The same seed repeats the same picks. Drawing uses none, so runs with and without --no-draw
    // lay out the same sequence, while adding a pick to the loop changes all later ones.
    std::mt19937 random(seed);
    auto pick = [&](int n) { return (int) (random() % (unsigned) n); };

    // The map, context, surface and description are shared by all rounds; only the layout is made
    // anew in each.
    VeltoFontMap *map = velto_cairo_font_map_new();
    VeltoContext *context = velto_font_map_create_context(map);
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 256, 256);
    cairo_t *cr = cairo_create(surface);
    VeltoFontDescription *desc = velto_font_description_new();

    auto start = std::chrono::steady_clock::now();
    printf("%10s %12s %12s %10s\n", "layouts", "resident MB", "of files MB", "seconds");
    // The baseline row, taken before the first layout exists.
    report(0, 0);
    for (long n = 1; n <= layouts; n++) {
        const Language &language = languages[pick(10)];
        // pick(4990) gives 0 to 4989, so sizes run from 1.0 to 499.9 in steps of a tenth.
        double points = 1 + pick(4990) / 10.0;
        velto_font_description_set_family(desc, families[pick(30)]);
        velto_font_description_set_size(desc, (int) (points * VELTO_SCALE));
        velto_context_set_language(context, velto_language_from_string(language.tag));

        // cr is reused, so without this reset each round's translation and rotation would add to
        // the previous ones.
        cairo_identity_matrix(cr);
        cairo_translate(cr, 128, 128);
        cairo_rotate(cr, pick(360) * M_PI / 180);
        // Called once the rotation is set and before the layout is created from the context.
        velto_cairo_update_context(cr, context);

        VeltoLayout *layout = velto_layout_new(context);
        velto_layout_set_font_description(layout, desc);
        if (pick(2)) {
            char markup[512];
            // The size attribute runs from 1024 to 513023. The texts hold no markup characters, so
            // they need no escaping, and the second may be in another language than the context's.
            snprintf(markup, sizeof markup, "<span size=\"%d\">%s</span> <b>%s</b>",
                     1024 + pick(500 * 1024), language.text, languages[pick(10)].text);
            velto_layout_set_markup(layout, markup, -1);
        } else {
            velto_layout_set_text(layout, language.text, -1);
        }
        VeltoRectangle ink, logical;
        // The extents are not used afterwards; with --no-draw this is the only request for the
        // layout's results.
        velto_layout_get_extents(layout, &ink, &logical);
        if (draw) {
            // The origin is the centre of the image after the translation, so the text turns
            // around that point.
            cairo_move_to(cr, 0, 0);
            velto_cairo_show_layout(cr, layout);
        }
        g_object_unref(layout);

        // The last layout gets a row too: 25000 layouts report at 10000, 20000 and 25000.
        if (n % 10000 == 0 || n == layouts) {
            report(n,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    velto_font_description_free(desc);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(context);
    g_object_unref(map);
    return 0;
}
