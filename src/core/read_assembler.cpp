#include "core/read_assembler.h"

#include "core/comma_text.h"

namespace tablelink {

std::optional<std::vector<std::string>> ReadAssembler::take(std::string_view bytes) {
    m_held.append(bytes);
    // Nothing after a zero byte is ever decoded, so a row opened before one can never close.
    const bool canClose = m_held.find('\0') == std::string::npos;
    if (canClose && m_held.size() <= kMaxHeldBytes && endsInOpenQuote(m_held))
        return std::nullopt;
    std::vector<std::string> rows = decodeCommaText(m_held);
    m_held.clear();
    return rows;
}

} // namespace tablelink
