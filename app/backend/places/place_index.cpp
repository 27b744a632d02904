#include "backend/places/place_index.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>

#include "backend/text/fold.hpp"
#include "backend/text/utf8.hpp"

namespace corvane {

namespace {

constexpr std::string_view kHeader = "corvane-places 1";

// Lines of the table, one at a time, with their numbers for error texts.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}

    // At the end, the number is that of the line that is missing.
    bool next(std::string_view& line) {
        ++number_;
        if (position_ >= text_.size()) return false;
        const std::size_t end = std::min(text_.find('\n', position_), text_.size());
        line = text_.substr(position_, end - position_);
        position_ = end + 1;
        return true;
    }
    std::size_t number() const { return number_; }

private:
    std::string_view text_;
    std::size_t position_ = 0;
    std::size_t number_ = 0;
};

template <class T>
bool read_integer(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && !text.empty();
}

// "zones 412": the count of a section.
bool read_section(Lines& lines, std::string_view name, std::size_t& count) {
    std::string_view line;
    if (!lines.next(line) || !line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ' ') {
        return false;
    }
    return read_integer(line.substr(name.size() + 1), count);
}

std::vector<std::string_view> split_tabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

// Whether the words of `key` after its first, and the first itself, start with the query's words.
bool words_start_with(std::string_view key, const std::vector<std::string>& query) {
    std::size_t position = 0;
    for (const std::string& word : query) {
        if (position > key.size()) return false;
        const std::size_t space = std::min(key.find(' ', position), key.size());
        if (!key.substr(position, space - position).starts_with(word)) return false;
        position = space + 1;
    }
    return true;
}

}  // namespace

Result<PlaceIndex, std::string> PlaceIndex::parse(std::string text) {
    PlaceIndex index;
    index.text_ = std::make_unique<const std::string>(std::move(text));
    Lines lines(*index.text_);
    const auto error = [&](std::string_view what) {
        return fail("line " + std::to_string(lines.number()) + ": " + std::string(what));
    };

    std::string_view line;
    if (!lines.next(line) || line != kHeader) return error("not a place table (expected \"corvane-places 1\")");
    std::size_t count = 0;
    // Comment lines (the attribution) follow the header.
    Lines peek = lines;
    while (peek.next(line) && line.starts_with('#')) lines = peek;

    for (auto [name, list] : {std::pair{"zones", &index.zones_}, std::pair{"regions", &index.regions_}}) {
        if (!read_section(lines, name, count)) return error(std::string("expected \"") + name + " COUNT\"");
        list->reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (!lines.next(line)) return error("the table ends early");
            list->push_back(line);
        }
    }
    if (!read_section(lines, "places", count)) return error("expected \"places COUNT\"");
    if (count > std::numeric_limits<uint32_t>::max() / 4) return error("too many places");
    index.places_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!lines.next(line)) return error("the table ends early");
        const auto fields = split_tabs(line);
        Place place{};
        if (fields.size() != 7) return error("expected 7 fields separated by tabs");
        place.name = fields[0];
        place.country = fields[1];
        if (place.name.empty() || !is_valid_utf8(place.name)) return error("a name must be UTF-8 text");
        if (!read_integer(fields[2], place.region) || place.region >= index.regions_.size()) return error("bad region");
        if (!read_integer(fields[3], place.zone) || place.zone >= index.zones_.size()) return error("bad zone");
        if (!read_integer(fields[4], place.population)) return error("bad population");
        if (!read_integer(fields[5], place.latitude_e5) || std::abs(place.latitude_e5) > 9'000'000) {
            return error("bad latitude");
        }
        if (!read_integer(fields[6], place.longitude_e5) || std::abs(place.longitude_e5) > 18'000'000) {
            return error("bad longitude");
        }
        index.places_.push_back(place);
    }

    // Fold every name once; each word start becomes an entry of the sorted list.
    for (uint32_t i = 0; i < index.places_.size(); ++i) {
        Place& place = index.places_[i];
        const auto words = search_words(fold_for_search(place.name));
        for (std::size_t w = 0; w < words.size(); ++w) {
            if (w > 0) index.folded_ += ' ';
            index.starts_.push_back({static_cast<uint32_t>(index.folded_.size()), i});
            index.folded_ += words[w];
        }
        place.folded_end = static_cast<uint32_t>(index.folded_.size());
        // Names of one place follow each other; the separator keeps them apart.
        index.folded_ += '\n';
    }
    std::sort(index.starts_.begin(), index.starts_.end(), [&](const WordStart& a, const WordStart& b) {
        const auto ka = index.key(a);
        const auto kb = index.key(b);
        return ka != kb ? ka < kb : a.place < b.place;
    });
    return index;
}

PlaceMatch PlaceIndex::match(uint32_t place) const {
    const Place& p = places_[place];
    return PlaceMatch{p.name,
                      p.country,
                      regions_[p.region],
                      zones_[p.zone],
                      p.population,
                      static_cast<double>(p.latitude_e5) / 1e5,
                      static_cast<double>(p.longitude_e5) / 1e5};
}

std::vector<PlaceMatch> PlaceIndex::search(std::string_view query, std::size_t limit) const {
    const auto words = search_words(fold_for_search(query));
    if (words.empty() || limit == 0) return {};
    const std::string& first = words.front();

    // Every word start that begins with the first query word lies in one run of the list.
    const auto begin = std::lower_bound(starts_.begin(), starts_.end(), first,
                                        [&](const WordStart& s, const std::string& w) { return key(s) < w; });
    const auto end = std::partition_point(begin, starts_.end(),
                                          [&](const WordStart& s) { return key(s).starts_with(first); });

    std::vector<uint32_t> found;
    for (auto it = begin; it != end; ++it) {
        if (words.size() == 1 || words_start_with(key(*it), words)) found.push_back(it->place);
    }
    // Lower indices are more populous; a place matched at two of its words counts once.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    if (found.size() > limit) found.resize(limit);

    std::vector<PlaceMatch> matches;
    matches.reserve(found.size());
    for (const uint32_t place : found) matches.push_back(match(place));
    return matches;
}

}  // namespace corvane
