#pragma once
// Text folded for searching by name: letter case, accents and the Latin letters without a
// decomposition set aside, so that "sao paulo" finds "São Paulo" and "tromso" finds "Tromsø".

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Accents removed, Latin letters in their plain ASCII form (ø as o, æ as ae, ß as ss,
// ł as l: ICU's Latin-ASCII), everything lower-cased. Text in other scripts keeps its
// letters, lower-cased. Input must be valid UTF-8.
std::string fold_for_search(std::string_view text);

// The words of folded text: runs of ASCII letters and digits and of non-ASCII characters.
// Apostrophes join ("o'fallon" is one word, "ofallon"); every other character separates.
std::vector<std::string> search_words(std::string_view folded);

}  // namespace corvane
