/*
 * Normalises UTF-32 text through ICU, whose functions work on UTF-16. A text goes through toUtf16,
 * unorm2_normalize and toUtf32, and composedForm and caselessForm differ only in the normaliser
 * they pass. A failure in ICU leaves as an exception: std::bad_alloc for memory,
 * std::runtime_error otherwise.
 */
#include "core/base/unicode_forms.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <new>
#include <stdexcept>

namespace tablelink {

namespace {

// ICU fails here only without memory or without its data, which no caller can mend.
void check(UErrorCode status) {
    if (status == U_MEMORY_ALLOCATION_ERROR)
        throw std::bad_alloc();
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU: ") + u_errorName(status));
}

// Code points that are not scalar values never reach here: texts come from utf8Step.
std::u16string toUtf16(std::u32string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give D83D, its lower ten bits
            // 0x200 give DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::u32string toUtf32(std::u16string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size()) {
            // The ++i takes the second unit of the pair, so the loop's own step moves on to the
            // next character.
            out += 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                   (static_cast<char32_t>(text[++i]) - 0xDC00);
        } else {
            out += unit;
        }
    }
    return out;
}

std::u32string normalized(const UNormalizer2* form, std::u32string_view text) {
    const std::u16string in = toUtf16(text);
    // The spare units let a text that grows a little fit at the first attempt.
    std::u16string out(in.size() + 16, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Reset for each attempt, because ICU functions do nothing when the status already holds a
        // failure.
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = unorm2_normalize(
            form, reinterpret_cast<const UChar*>(in.data()), static_cast<int32_t>(in.size()),
            reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &status);
        // On overflow ICU still returns the full length needed, so the second attempt has enough
        // room. This test must come before check, which would throw on the overflow.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(length), u'\0');
            continue;
        }
        check(status);
        out.resize(static_cast<std::size_t>(length));
        return toUtf32(out);
    }
    throw std::runtime_error("ICU: normalisation did not fit its preflighted length");
}

const UNormalizer2* instance(const UNormalizer2* (*get)(UErrorCode*)) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* form = get(&status);
    check(status);
    return form;
}

} // namespace

std::u32string composedForm(std::u32string_view text) {
    // Fetched on the first call and kept; ICU owns the instance, so it must not be closed.
    static const UNormalizer2* const nfc = instance(unorm2_getNFCInstance);
    return normalized(nfc, text);
}

bool isDefaultIgnorable(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT) != 0;
}

std::u32string caselessForm(std::u32string_view text) {
    static const UNormalizer2* const nfkcCasefold = instance(unorm2_getNFKCCasefoldInstance);
    return normalized(nfkcCasefold, text);
}

} // namespace tablelink
