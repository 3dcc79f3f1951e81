#!/bin/sh
# SPDX-License-Identifier: MIT
# Renders the pictures of the README's gallery into docs/gallery/ with the
# built velto-view, and rewrites the gallery section of README.md (between
# its two gallery markers) with each picture and the command that made it.
# Then the markup reference's pictures: each picture docs/markup.md shows
# (![...](markup/NAME.png)) is the example just above it, rendered into
# docs/markup/NAME.png.
#
#   sh tools/gallery.sh [BUILD_DIR]      (default build; run from the source tree)
#
# The pictures use the machine's own fonts: DejaVu, Noto, WenQuanYi,
# Inter and Noto Color Emoji (tools/install-deps.sh installs them).  A
# picture that cannot be made is reported and left out; the script then
# ends with status 1.
set -u
BUILD=${1:-build}
VIEW=$BUILD/bin/velto-view
OUT=docs/gallery
[ -x "$VIEW" ] || { echo "gallery.sh: no $VIEW (build first)" >&2; exit 1; }
[ -f README.md ] && [ -d "$OUT" ] || { echo "gallery.sh: run from the source tree" >&2; exit 1; }

# ImageMagick (the ft2 picture goes through convert) stamps PNG files
# with the time unless told a fixed one: the same code gives the same files.
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-0}"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/velto-gallery.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
section=$tmp/section.md
failed=0

# An argument as a reader would type it in a POSIX shell.
quote() {
    case $1 in
        *[!A-Za-z0-9_./=:@,+-]* | "") printf '"%s"' "$(printf '%s' "$1" | sed 's/[\\"$`]/\\&/g')" ;;
        *) printf '%s' "$1" ;;
    esac
}

# shot NAME "caption" velto-view arguments...: renders $OUT/NAME.png.
shot() {
    name=$1 caption=$2
    shift 2
    png=$OUT/$name.png
    rm -f "$png"
    if ! "$VIEW" -q -o "$png" "$@" 2>"$tmp/err" || [ ! -s "$png" ]; then
        echo "gallery.sh: $name failed: $(cat "$tmp/err")" >&2
        rm -f "$png"
        failed=1
        return
    fi
    cmd="velto-view -q -o $png"
    for a in "$@"; do
        cmd="$cmd $(quote "$a")"
    done
    {
        printf '**%s**\n\n' "$caption"
        printf '```sh\n%s\n```\n\n' "$cmd"
        printf '![%s](%s)\n\n' "$caption" "$png"
    } >>"$section"
    echo "$png"
}

shot scripts "Scripts of the world, each shaped with its own font" \
    --font "Noto Sans 15" "$OUT/scripts.txt"
shot bidi "Bidi text wrapped at a width: an English paragraph with Arabic and Hebrew, an Arabic one with English" \
    --font "Noto Sans 15" --width 330 "$OUT/bidi.txt"
shot vertical "Vertical Japanese: a quarter turn, the gravity following it" \
    --font "WenQuanYi Micro Hei 22" --rotate 90 --gravity auto \
    --text "縦書きの日本語。Latin 123 は横に寝る。"
shot emoji "Emoji: presentation sequences, skin tones, ZWJ families, flags, keycaps, and text presentation" \
    --font "Sans 24" --text "Emoji 😀 👍🏽 👩‍👩‍👧 🇯🇵 🇧🇷 🏳️‍🌈 ❤️ 1️⃣ #️⃣ — text style ©︎ ↔︎ ☺︎"
shot features "OpenType features: the same text plain and with font_features (single-storey a, fractions, slashed zero, case forms); small capitals from the variant" \
    --markup --font "Inter 22" \
    --text "a 1/2 0 (H-X) → <span font_features='cv11, frac, zero, case'>a 1/2 0 (H-X)</span>
<span variant='small-caps'>Small Capitals</span> from variant='small-caps'"
shot variations "Font variations: weights of one variable font, from the description's @wght and from spans" \
    --markup --font "Inter 22 @wght=900" \
    --text "<span font='Inter @wght=100'>Thin 100</span> <span font='Inter @wght=300'>Light 300</span> <span font='Inter @wght=500'>Medium 500</span> <span font='Inter @wght=700'>Bold 700</span> Black 900"
shot markup "Markup: styles, weights, underlines and overlines, colours and alpha, backgrounds, rise, spacing, sizes, case, superscripts and subscripts, shown spaces" \
    --markup --font "DejaVu Serif 14" "$OUT/markup.txt"
shot justify "Justified paragraphs with an indent" \
    --font "DejaVu Serif 13" --width 380 --justify --indent 20 "$OUT/justify.txt"
shot ellipsize "Ellipsizing in the middle at a width, within two lines" \
    --font "Noto Sans 14" --width 260 --height -2 --ellipsize middle --wrap word \
    "$OUT/justify.txt"
shot waterfall "A waterfall: the text at eleven sizes, 8 to 48 points" \
    --font "DejaVu Serif" --waterfall --text "Velto ÆØÅ ﬁ 0123"
shot annotate "The annotation overlay: logical (red) and ink (green) boxes, baselines, gravity" \
    --font "DejaVu Sans 26" --annotate 2 --width 250 --text "Ink, boxes and baselines of lines"
shot rotate "Rotated text with a header line" \
    --font "DejaVu Sans Bold 20" --rotate -12 --header --foreground "#1060c0" \
    --text "Turned twelve degrees"
shot ft2 "The FreeType bitmap backend (8-bit grey), right to left and centred" \
    --backend ft2 --font "Noto Sans 16" --rtl --align center --width 300 \
    --text "الخط العربي يُرسم هنا بطبقة FreeType، بالرمادي على ثماني بتات."

# The markup reference: an example is the indented block before its picture.
mkdir -p docs/markup "$tmp/markup"
awk -v dir="$tmp/markup" '
    /^    / { block = block substr($0, 5) "\n"; next }
    /^!\[.*\]\(markup\/.*\.png\)/ {
        name = $0; sub(/.*\(markup\//, "", name); sub(/\.png\).*/, "", name)
        printf "%s", block > (dir "/" name ".txt"); close(dir "/" name ".txt")
    }
    /^$/ { next }
    { block = "" }
' docs/markup.md
for example in "$tmp"/markup/*.txt; do
    [ -f "$example" ] || continue
    name=$(basename "$example" .txt)
    png=docs/markup/$name.png
    rm -f "$png"
    # Without the last line feed: the example's lines, no empty one after.
    printf '%s' "$(cat "$example")" >"$example.in"
    if "$VIEW" -q -o "$png" --markup --font "DejaVu Sans 15" --width 640 "$example.in" 2>"$tmp/err" && [ -s "$png" ]; then
        echo "$png"
    else
        echo "gallery.sh: markup/$name failed: $(cat "$tmp/err")" >&2
        rm -f "$png"
        failed=1
    fi
done

if [ -s "$section" ]; then
    awk -v section="$section" '
        /<!-- gallery start -->/ { print; while ((getline line < section) > 0) print line; skip = 1; next }
        /<!-- gallery end -->/ { skip = 0 }
        !skip { print }
    ' README.md >"$tmp/README.md" && cat "$tmp/README.md" >README.md
fi
exit $failed
