#include "core/state/whisper_address.h"

namespace tablelink {

namespace {

constexpr std::string_view kAt = "@";
constexpr std::string_view kFullWidthAt = "＠";

// The length of the blank at the start of `text`, or 0.
std::size_t blankAt(std::string_view text) {
    if (text.starts_with(' ') || text.starts_with('\t'))
        return 1;
    if (text.starts_with("\u3000"))
        return std::string_view("\u3000").size();
    return 0;
}

bool endsName(std::string_view rest) {
    return rest.empty() || blankAt(rest) > 0;
}

} // namespace

WhisperAddress addressOfWhisper(std::string_view text, const std::vector<std::string>& rows,
                                int gmRow) {
    std::size_t at = 0;
    if (text.starts_with(kAt))
        at = kAt.size();
    else if (text.starts_with(kFullWidthAt))
        at = kFullWidthAt.size();
    else
        return {};
    const std::string_view named = text.substr(at);
    if (endsName(named))
        return {}; // a lone "@" is chat
    WhisperAddress best{WhisperAddress::Kind::Unknown, -1, 0,
                        named.substr(0, named.find_first_of(" \t"))};
    std::size_t bestLength = 0;
    const auto consider = [&](std::string_view name, int row) {
        if (!name.empty() && name.size() > bestLength && named.starts_with(name) &&
            endsName(named.substr(name.size()))) {
            bestLength = name.size();
            best = {WhisperAddress::Kind::Row, row, 0, named.substr(0, name.size())};
        }
    };
    // "GM" first: a participant who names itself "GM" must not receive what is meant for the
    // game master.
    if (gmRow >= 0 && gmRow < static_cast<int>(rows.size()))
        consider(kGameMasterAddressee, gmRow);
    for (std::size_t row = 0; row < rows.size(); ++row)
        consider(rows[row], static_cast<int>(row));
    if (best.kind == WhisperAddress::Kind::Row) {
        const std::string_view rest = named.substr(bestLength);
        best.textStart = at + bestLength + blankAt(rest);
    }
    return best;
}

} // namespace tablelink
