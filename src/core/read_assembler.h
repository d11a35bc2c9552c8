#pragma once
// Joins the reads of one connection when a message was split inside a quoted row, and splits a
// read that holds several messages.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

class ReadAssembler {
public:
    // Beyond this, held bytes are decoded as they stand, so one peer cannot grow our memory.
    static constexpr std::size_t kMaxHeldBytes = 64 * 1024;

    // The rows of everything received so far, or nothing while the text ends inside an open
    // quoted row that may still be closed by the next read.
    std::optional<std::vector<std::string>> take(std::string_view bytes);
    std::size_t heldBytes() const { return m_held.size(); }
    void reset() { m_held.clear(); }

private:
    std::string m_held;
};

} // namespace tablelink
