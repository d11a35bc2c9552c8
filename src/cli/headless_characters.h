#pragma once
// The characters of the headless station: loaded from the files of --character, and the commands
// that speak as one and send their palettes' lines.

#include "core/character/character_book.h"

#include <optional>
#include <string>
#include <vector>

namespace tablelink {

class HeadlessOutput;
class Station;

class HeadlessCharacters {
public:
    // Each file holds the JSON of a sheet site or a plain palette (named after the file). What
    // is wrong with the first file that cannot be read; none when every one was loaded. The
    // first becomes the current character, its user still speaking as themselves.
    std::optional<std::string> load(const std::vector<std::string>& files);

    const CharacterBook& book() const { return m_book; }

    // Runs /as, /p and /palette; false for any other line. A palette line to send is handed to
    // `send` expanded by the station.
    template <typename Send>
    bool runLine(const std::string& line, HeadlessOutput& output, Send&& send);

private:
    // The palette line `number` counts from 1; none, with the error printed, when it names none.
    std::optional<std::string> paletteLine(const std::string& number, HeadlessOutput& output) const;
    void speakAs(const std::string& name, HeadlessOutput& output);
    void listPalette(HeadlessOutput& output) const;

    CharacterBook m_book;
};

template <typename Send>
bool HeadlessCharacters::runLine(const std::string& line, HeadlessOutput& output, Send&& send) {
    const auto argument = [&](std::size_t command) {
        return line.size() > command ? line.substr(command + 1) : std::string();
    };
    if (line == "/as" || line.starts_with("/as ")) {
        speakAs(argument(3), output);
    } else if (line == "/p" || line.starts_with("/p ")) {
        if (const auto chosen = paletteLine(argument(2), output))
            send(*chosen);
    } else if (line == "/palette") {
        listPalette(output);
    } else {
        return false;
    }
    return true;
}

} // namespace tablelink
