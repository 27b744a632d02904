#pragma once
// The world's towns for the offline place search, read from the table the build makes
// (data/places.tsv beside the executables), and their names folded once into a sorted list
// of word starts, so that a search looks up a range instead of reading every name.
//
// A name matches when consecutive words of it, from any word on, start with the query's
// words in order: "sao p" finds "São Paulo" and "São Pedro", "paulo" finds "São Paulo",
// "new y" finds "New York City". Results come most populous first.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/result.hpp"

namespace corvane {

struct PlaceMatch {
    std::string_view name;
    std::string_view country;    // ISO 3166-1 alpha-2
    std::string_view region;     // first-level division ("São Paulo"); empty when unknown
    std::string_view time_zone;  // IANA name
    uint64_t population;
    double latitude_deg;
    double longitude_deg;
};

class PlaceIndex {
public:
    // Reads the table's text (format in data/README.md). The error names the line.
    static Result<PlaceIndex, std::string> parse(std::string text);

    // At most `limit` places matching the query, most populous first; none for a query
    // without words.
    std::vector<PlaceMatch> search(std::string_view query, std::size_t limit) const;

    std::size_t size() const { return places_.size(); }

private:
    struct Place {
        std::string_view name;
        std::string_view country;
        uint32_t region;
        uint32_t zone;
        uint64_t population;
        int32_t latitude_e5;
        int32_t longitude_e5;
        uint32_t folded_end;  // where the place's folded words end in folded_
    };
    // One word start of one folded name: the key is the text from there to the name's end.
    struct WordStart {
        uint32_t offset;  // into folded_
        uint32_t place;   // index into places_: the more populous, the lower
    };

    std::string_view key(const WordStart& start) const {
        return std::string_view(folded_).substr(start.offset, places_[start.place].folded_end - start.offset);
    }
    PlaceMatch match(uint32_t place) const;

    std::unique_ptr<const std::string> text_;  // the table: every string_view above points into it
    std::vector<std::string_view> zones_;
    std::vector<std::string_view> regions_;
    std::vector<Place> places_;
    std::string folded_;  // each place's folded words, joined by one space
    std::vector<WordStart> starts_;  // sorted by key
};

}  // namespace corvane
