#include "core/state/line_placement.h"

#include "core/base/speaker_split.h"
#include "core/state/whisper_address.h"

namespace tablelink {

LinePlacement placeChatLine(std::string_view line, const TableTabs& tabs,
                            const std::vector<std::string>& rows, int gmRow) {
    const SpeakerSplit split = splitSpeaker(line);
    const std::size_t textStart = static_cast<std::size_t>(split.text.data() - line.data());
    const TableTabs::Placement placed = tabs.place(split.text);
    LinePlacement placement{placed.tab, false, {}, textStart + placed.textStart};
    if (!split.speaker)
        return placement;
    const std::string_view afterTab = split.text.substr(placed.textStart);
    const WhisperAddress address = addressOfWhisper(afterTab, rows, gmRow);
    if (address.kind != WhisperAddress::Kind::Row)
        return placement;
    placement.whisper = true;
    std::string_view named = afterTab.substr(address.textStart);
    // The name as written: between the "@" and the blank before the words.
    std::string_view written = afterTab.substr(0, address.textStart);
    written.remove_prefix(written.starts_with("@") ? 1 : std::string_view("＠").size());
    while (!written.empty() && (written.back() == ' ' || written.back() == '\t'))
        written.remove_suffix(1);
    if (written.ends_with("\u3000"))
        written.remove_suffix(std::string_view("\u3000").size());
    placement.whisperTo = std::string(written);
    placement.bodyStart = static_cast<std::size_t>(named.data() - line.data());
    return placement;
}

} // namespace tablelink
