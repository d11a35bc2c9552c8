#pragma once
// A text that never changes once made, its bytes shared by every copy: the serving station's chat
// log and the table's history hold a line once, however long it is, and a copy costs a count.
// It reads as a const std::string wherever one is taken.

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace tablelink {

class SharedText {
public:
    SharedText() = default;
    SharedText(std::string text) // NOLINT: as a std::string is taken
        : m_text(text.empty() ? nullptr : std::make_shared<const std::string>(std::move(text))) {}
    SharedText(const char* text) : SharedText(std::string(text)) {} // NOLINT

    const std::string& str() const { return m_text ? *m_text : none(); }
    operator const std::string&() const { return str(); } // NOLINT
    operator std::string_view() const { return str(); }   // NOLINT

    std::size_t size() const { return str().size(); }
    bool empty() const { return str().empty(); }
    const char* data() const { return str().data(); }
    const char* c_str() const { return str().c_str(); }
    std::string::const_iterator begin() const { return str().begin(); }
    std::string::const_iterator end() const { return str().end(); }
    char operator[](std::size_t at) const { return str()[at]; }
    std::size_t find(std::string_view what, std::size_t from = 0) const {
        return str().find(what, from);
    }
    std::size_t find(char what, std::size_t from = 0) const { return str().find(what, from); }
    std::size_t rfind(std::string_view what, std::size_t from = std::string::npos) const {
        return str().rfind(what, from);
    }
    std::string substr(std::size_t from, std::size_t count = std::string::npos) const {
        return str().substr(from, count);
    }
    bool starts_with(std::string_view prefix) const { return str().starts_with(prefix); }
    bool ends_with(std::string_view suffix) const { return str().ends_with(suffix); }
    bool contains(std::string_view part) const { return str().find(part) != std::string::npos; }

    friend bool operator==(const SharedText& a, const SharedText& b) { return a.str() == b.str(); }
    friend bool operator==(const SharedText& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const SharedText& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const SharedText& a, const char* b) { return a.str() == b; }
    friend std::string operator+(std::string_view a, const SharedText& b) {
        return std::string(a) + b.str();
    }
    friend std::string operator+(const SharedText& a, std::string_view b) {
        return a.str() + std::string(b);
    }
    friend std::ostream& operator<<(std::ostream& out, const SharedText& text) {
        return out << text.str();
    }

private:
    static const std::string& none() {
        static const std::string nothing;
        return nothing;
    }

    std::shared_ptr<const std::string> m_text;
};

} // namespace tablelink
