#include "core/dice/game_systems.h"

#include "core/base/full_width.h"
#include "core/base/utf8_text.h"
#include "core/dice/dice_bot_text.h"

#include <array>

namespace tablelink {

// Each system file gives its one instance; a new system is its file and its line here.
namespace systems {
const GameSystem& cthulhu();
const GameSystem& cthulhu7th();
const GameSystem& doubleCross();
const GameSystem& shinobiGami();
const GameSystem& insane();
const GameSystem& emoklore();
} // namespace systems

namespace {

constexpr std::string_view kAnnouncement = "ゲームシステム: ";
constexpr std::string_view kNone = "なし";

// The bytes between the blanks a help request may have around it: ' ', '\t' and the ideographic
// space, which reads as a blank once half-width.
std::string_view withoutOuterBlanks(std::string_view text) {
    constexpr std::string_view kIdeographicSpace = "\u3000";
    for (;;) {
        if (text.starts_with(' ') || text.starts_with('\t'))
            text.remove_prefix(1);
        else if (text.starts_with(kIdeographicSpace))
            text.remove_prefix(kIdeographicSpace.size());
        else if (text.ends_with(' ') || text.ends_with('\t'))
            text.remove_suffix(1);
        else if (text.ends_with(kIdeographicSpace))
            text.remove_suffix(kIdeographicSpace.size());
        else
            return text;
    }
}

const auto& systemList() {
    static const auto list = std::to_array<const GameSystem*>({
        &systems::cthulhu(),
        &systems::cthulhu7th(),
        &systems::doubleCross(),
        &systems::shinobiGami(),
        &systems::insane(),
        &systems::emoklore(),
    });
    return list;
}

} // namespace

std::span<const GameSystem* const> gameSystems() {
    return systemList();
}

const GameSystem* findGameSystem(std::string_view id) {
    for (const GameSystem* system : gameSystems()) {
        if (system->id() == id)
            return system;
    }
    return nullptr;
}

std::string gameSystemAnnouncement(const GameSystem* system) {
    std::string text(kAnnouncement);
    if (!system)
        return text + std::string(kNone);
    text += system->displayName();
    text += " (";
    text += system->id();
    text += ')';
    return text;
}

std::optional<const GameSystem*> announcedGameSystem(std::string_view line) {
    if (!isDiceBotLine(line))
        return std::nullopt;
    line.remove_prefix(kDiceBotPrefix.size());
    if (!line.starts_with(kAnnouncement))
        return std::nullopt;
    line.remove_prefix(kAnnouncement.size());
    if (line == kNone)
        return nullptr;
    for (const GameSystem* system : gameSystems()) {
        if (line == gameSystemAnnouncement(system).substr(kAnnouncement.size()))
            return system;
    }
    return std::nullopt;
}

std::string_view generalDiceHelp() {
    return "ダイスコマンド (ゲームシステムなし)\n"
           "2D6  1D8+1D4-2  合計 (+ - * / と括弧)\n"
           "1D20>=15  目標値と比べる (>= <= > < = <>)\n"
           "3B6>=4  ダイスを 1 個ずつ、成功数を数える\n"
           "5D10KH3  高い 3 個 (KH KL DH DL)\n"
           "D66  choice[a,b,c]  C(10*3+2)  x3 2D6 (3 回)\n"
           "先頭に S でシークレットダイス (S2D6)、OPEN#3 で公開";
}

bool isHelpRequest(std::string_view typed) {
    // Between its blanks a request is at most four characters of three bytes ("ｈｅｌｐ"): a longer
    // line, as nearly every chat line is, is none without being decoded.
    if (withoutOuterBlanks(typed).size() > 12)
        return false;
    const std::optional<std::u32string> decoded = decodeUtf8(typed);
    if (!decoded)
        return false;
    std::u32string text = toHalfWidth(*decoded);
    const std::size_t start = text.find_first_not_of(U" \t");
    if (start == std::u32string::npos)
        return false;
    const std::size_t end = text.find_last_not_of(U" \t");
    text = text.substr(start, end + 1 - start);
    for (char32_t& c : text) {
        if (c >= U'A' && c <= U'Z')
            c = c - U'A' + U'a';
    }
    return text == U"help" || text == U"ヘルプ";
}

} // namespace tablelink
