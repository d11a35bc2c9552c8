/*
 * Peels a chat line from the front, speaker, then tab, then whisper address, and gives what is
 * left as an offset into the whole line.
 */
#include "core/state/line_placement.h"

#include "core/base/speaker_split.h"
#include "core/state/whisper_address.h"

namespace tablelink {

LinePlacement placeChatLine(std::string_view line, const TableTabs& tabs,
                            const std::vector<std::string>& rows, int gmRow) {
    const SpeakerSplit split = splitSpeaker(line);
    // Subtracting the pointers works because the split text is a view into `line`; a copy would
    // break it.
    const std::size_t textStart = static_cast<std::size_t>(split.text.data() - line.data());
    const TableTabs::Placement placed = tabs.place(split.text);
    LinePlacement placement{placed.tab, false, {}, textStart + placed.textStart};
    // Without a speaker the line keeps its tab but is never a whisper.
    if (!split.speaker)
        return placement;
    const std::string_view afterTab = split.text.substr(placed.textStart);
    const WhisperAddress address = addressOfWhisper(afterTab, rows, gmRow);
    if (address.kind != WhisperAddress::Kind::Row)
        return placement;
    placement.whisper = true;
    placement.whisperTo = std::string(address.named);
    // With 6 bytes of speaker, 7 of tab and 5 of address, the body starts at 18.
    placement.bodyStart =
        static_cast<std::size_t>(afterTab.data() - line.data()) + address.textStart;
    return placement;
}

} // namespace tablelink
