#include "core/log/sealed_log.h"

#include "core/base/hex_text.h"
#include "core/wire/roll_commitment.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace tablelink {

namespace {

using Attributes = std::map<std::string, std::string, std::less<>>;

// The attributes of a tag's text between its name and its '>' (the export writes no '>' inside
// a value); none for text that does not read as `name="value"` pairs.
std::optional<Attributes> readAttributes(std::string_view tag) {
    Attributes attributes;
    std::size_t pos = 0;
    while (true) {
        pos = tag.find_first_not_of(" \t\n", pos);
        if (pos == std::string_view::npos)
            return attributes;
        const std::size_t equals = tag.find_first_of("= \t\n\"", pos);
        if (equals == std::string_view::npos || equals == pos || tag[equals] != '=' ||
            equals + 1 >= tag.size() || tag[equals + 1] != '"')
            return std::nullopt;
        const std::size_t close = tag.find('"', equals + 2);
        if (close == std::string_view::npos)
            return std::nullopt;
        attributes.emplace(std::string(tag.substr(pos, equals - pos)),
                           std::string(tag.substr(equals + 2, close - equals - 2)));
        pos = close + 1;
    }
}

std::string valueOf(const Attributes& attributes, std::string_view name) {
    const auto it = attributes.find(name);
    return it == attributes.end() ? std::string() : it->second;
}

std::vector<std::string> linesOf(std::string_view joined) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = joined.find('\n', start);
        lines.emplace_back(joined.substr(start, end - start));
        if (end == std::string_view::npos)
            return lines;
        start = end + 1;
    }
}

// The revealed line is one of the proof's, shown with the reveal's prefix, and the proof holds
// the commitment.
bool proves(const Attributes& data, std::string_view commitment, const Sha256& sha256) {
    const auto proof = bytesOfHex(valueOf(data, "data-proof"));
    const auto prefix = bytesOfHex(valueOf(data, "data-prefix"));
    const auto line = bytesOfHex(valueOf(data, "data-line"));
    if (!data.contains("data-proof") || !proof || !prefix || !line)
        return false;
    const std::vector<std::string> lines = linesOf(*proof);
    return provesCommitment(sha256, commitment, valueOf(data, "data-nonce"), lines) &&
           std::any_of(lines.begin(), lines.end(), [&](const std::string& proved) {
               return withRevealPrefix(proved, *prefix) == *line;
           });
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

} // namespace

SealedLog readSealedLog(std::string_view html, const Sha256& sha256) {
    SealedLog log;
    log.isTablelinkLog = html.find("<div class=\"log\">") != std::string_view::npos;
    if (!log.isTablelinkLog)
        return log;
    std::map<std::pair<int, std::string>, std::size_t> indexOf;
    std::map<int, std::size_t> latestOf; // the latest roll of each number
    for (std::size_t pos = html.find("<p"); pos != std::string_view::npos;
         pos = html.find("<p", pos)) {
        pos += 2;
        if (pos >= html.size() || (html[pos] != ' ' && html[pos] != '>'))
            continue;
        const std::size_t tagEnd = html.find('>', pos);
        if (tagEnd == std::string_view::npos)
            break;
        const std::optional<Attributes> data = readAttributes(html.substr(pos, tagEnd - pos));
        pos = tagEnd + 1;
        if (!data || !data->contains("data-roll"))
            continue;
        const int number = rollNumberOf(valueOf(*data, "data-roll")).value_or(0);
        std::string commitment = lowerCase(valueOf(*data, "data-commitment"));
        if (!isCommitmentHex(commitment))
            commitment.clear();
        const auto [it, added] = indexOf.try_emplace({number, commitment}, log.rolls.size());
        const bool revealed = data->contains("data-verified");
        // A reveal under another commitment than the one the roll of its number was made with,
        // still unrevealed: the file was made to prove another result. (A station that joined
        // late reads a reveal without the roll's line, but then there is no such roll before.)
        const auto before = latestOf.find(number);
        const bool recommitted = added && revealed && before != latestOf.end() &&
                                 log.rolls[before->second].state == SealedRoll::State::NotRevealed;
        if (added) {
            log.rolls.push_back({number, commitment, SealedRoll::State::NotRevealed, {}});
            latestOf[number] = it->second;
        }
        SealedRoll& roll = log.rolls[it->second];
        if (number == 0 || commitment.empty() || recommitted ||
            (revealed && !proves(*data, commitment, sha256))) {
            roll.state = SealedRoll::State::Mismatch;
        } else if (revealed && roll.state == SealedRoll::State::NotRevealed) {
            roll.state = SealedRoll::State::Verified;
            roll.revealedLine = *bytesOfHex(valueOf(*data, "data-line"));
        }
    }
    return log;
}

} // namespace tablelink
