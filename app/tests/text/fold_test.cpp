// Folding names for the place search: case, accents and the Latin letters without a
// decomposition.

#include <gtest/gtest.h>

#include "backend/text/fold.hpp"

namespace corvane {
namespace {

TEST(FoldForSearch, CaseAccentsAndLatinAscii) {
    const auto check = [](const char* text, const char* folded) { EXPECT_EQ(fold_for_search(text), folded) << text; };
    check("São Paulo", "sao paulo");
    check("SÃO PAULO", "sao paulo");
    check("Tromsø", "tromso");
    check("Ærøskøbing", "aeroskobing");
    check("Gießen", "giessen");
    check("Łódź", "lodz");
    check("İstanbul", "istanbul");
    check("Saint-Étienne", "saint-etienne");
    // Decomposed input folds the same as composed.
    check("Sa\xCC\x83o", "sao");
    check("Plain ASCII 42", "plain ascii 42");
    // Another script keeps its letters, lower-cased.
    check("Москва", "москва");
}

TEST(SearchWords, ApostrophesJoinEverythingElseSeparates) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(search_words("sao paulo"), (Words{"sao", "paulo"}));
    EXPECT_EQ(search_words("  st. louis  "), (Words{"st", "louis"}));
    EXPECT_EQ(search_words("saint-etienne"), (Words{"saint", "etienne"}));
    EXPECT_EQ(search_words("o'fallon"), (Words{"ofallon"}));
    EXPECT_EQ(search_words("o\xE2\x80\x99" "fallon"), (Words{"ofallon"}));
    EXPECT_EQ(search_words("москва 2"), (Words{"москва", "2"}));
    EXPECT_TRUE(search_words(" ,.- ").empty());
}

}  // namespace
}  // namespace corvane
