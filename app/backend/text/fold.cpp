#include "backend/text/fold.hpp"

#include <algorithm>
#include <memory>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include "backend/text/case.hpp"

namespace corvane {

namespace {

bool is_ascii(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Decomposed first so that marks drop off every base letter; Latin-ASCII then spells out the
// letters that have no decomposition.
constexpr char kFoldRules[] = "NFD; [:Nonspacing Mark:] Remove; NFC; Latin-ASCII; Any-Lower";

// A transliterator is not to be shared between threads: each thread makes its own once.
const icu::Transliterator* folder() {
    thread_local std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(
            icu::Transliterator::createInstance(icu::UnicodeString(kFoldRules), UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return transliterator.get();
}

bool word_byte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b >= 0x80;
}

}  // namespace

std::string fold_for_search(std::string_view text) {
    std::string out;
    if (is_ascii(text)) {
        out.assign(text);
        for (char& c : out) c = ascii_lower(c);
        return out;
    }
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (const icu::Transliterator* transliterator = folder()) {
        transliterator->transliterate(unicode);
    } else {
        unicode.foldCase();
    }
    unicode.toUTF8String(out);
    // Letters ICU leaves upper-case in no rule (none known) would still compare as typed.
    for (char& c : out) c = ascii_lower(c);
    return out;
}

std::vector<std::string> search_words(std::string_view folded) {
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i < folded.size(); ++i) {
        const char c = folded[i];
        if (c == '\'') continue;
        // The right single quotation mark is an apostrophe too, when ICU left it alone.
        if (folded.substr(i, 3) == "\xE2\x80\x99") {
            i += 2;
            continue;
        }
        if (word_byte(c)) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

}  // namespace corvane
