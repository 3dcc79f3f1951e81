// Text transforms: full Unicode case mapping (ICU) of the text a span
// shapes, with a map from every changed byte back to the text's bytes.
#include "layout-internal.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/edits.h>
#include <unicode/locid.h>
#include <unicode/stringoptions.h>

namespace velto {

void transform_case(VeltoTextTransform transform, const char *lang, const char *text, int length,
                    std::string &out, std::vector<int> &source)
{
    out.clear();
    source.clear();
    icu::Locale locale = lang ? icu::Locale::createCanonical(lang) : icu::Locale::getRoot();
    icu::StringByteSink<std::string> sink(&out);
    icu::Edits edits;
    icu::StringPiece piece(text, length);
    UErrorCode err = U_ZERO_ERROR;
    switch (transform) {
    case VELTO_TEXT_TRANSFORM_UPPERCASE:
        icu::CaseMap::utf8ToUpper(locale.getName(), 0, piece, sink, &edits, err);
        break;
    case VELTO_TEXT_TRANSFORM_LOWERCASE:
        icu::CaseMap::utf8ToLower(locale.getName(), 0, piece, sink, &edits, err);
        break;
    case VELTO_TEXT_TRANSFORM_CAPITALIZE:
        // The first letter of each word; the others keep their case.
        icu::CaseMap::utf8ToTitle(locale.getName(),
                                  U_TITLECASE_NO_LOWERCASE | U_TITLECASE_NO_BREAK_ADJUSTMENT,
                                  nullptr, piece, sink, &edits, err);
        break;
    default: err = U_UNSUPPORTED_ERROR; break;
    }
    if (U_FAILURE(err)) {
        out.assign(text, length);
        source.resize(length);
        for (int i = 0; i < length; i++)
            source[i] = i;
        return;
    }
    source.assign(out.size(), length);
    icu::Edits::Iterator it = edits.getFineIterator();
    UErrorCode iter_err = U_ZERO_ERROR;
    while (it.next(iter_err) && U_SUCCESS(iter_err)) {
        int src = it.sourceIndex(), dst = it.destinationIndex();
        int old_len = it.oldLength(), new_len = it.newLength();
        for (int k = 0; k < new_len && dst + k < (int) source.size(); k++) {
            // Unchanged bytes map one to one; a changed character's bytes
            // all go to the start of the bytes it replaces.
            source[dst + k] = it.hasChange() ? src : src + std::min(k, old_len - 1);
        }
    }
}

}  // namespace velto
