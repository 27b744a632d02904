#pragma once
// Text that is either owned or shared with whoever keeps it alive, such as a published sky
// snapshot's rendering: every client of that snapshot is answered from the one copy instead
// of a fresh copy of some hundred kilobytes per request.

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace corvane {

class SharedText {
public:
    SharedText() = default;
    // Implicit, so that owned text is handed over as to a plain string.
    SharedText(std::string text) : owned_(std::move(text)) {}
    SharedText(const char* text) : owned_(text) {}
    // The pointer keeps the text alive for as long as this value exists.
    explicit SharedText(std::shared_ptr<const std::string> shared) : shared_(std::move(shared)) {}

    std::string_view view() const { return shared_ ? std::string_view(*shared_) : std::string_view(owned_); }
    const char* data() const { return view().data(); }
    std::size_t size() const { return view().size(); }
    bool empty() const { return view().empty(); }
    const char* begin() const { return data(); }
    const char* end() const { return data() + size(); }
    bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }
    void clear() {
        shared_.reset();
        owned_.clear();
    }

    friend bool operator==(const SharedText& a, std::string_view b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.view(); }

private:
    std::string owned_;
    std::shared_ptr<const std::string> shared_;
};

}  // namespace corvane
