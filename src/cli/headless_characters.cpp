/*
 * Keeps the loaded characters in one book and carries out the commands on it. load() fills the
 * book, speakAs() picks the current character and switches speaking on or off, and the palette
 * methods use the current character whether or not it is speaking. Mistakes in a command are
 * printed as errors and leave the book as it was.
 */
#include "cli/headless_characters.h"

#include "cli/headless_output.h"
#include "core/character/character_json.h"
#include "core/character/chat_palette.h"
#include "qtnet/character_file.h"

namespace tablelink {

std::optional<std::string> HeadlessCharacters::load(const std::vector<std::string>& files) {
    // Filled apart from m_book and moved in at the end, so a file that fails leaves the earlier
    // book untouched.
    CharacterBook book;
    for (const std::string& path : files) {
        CharacterFile read = readCharacterFile(QString::fromStdString(path));
        if (read.problem == CharacterFile::Problem::TooLarge)
            return "--character " + path + ": larger than " +
                   std::to_string(MaxCharacterTextBytes) + " bytes";
        if (!read.character)
            return "--character " + path + ": " + read.why;
        book.put(std::move(*read.character));
    }
    book.setCurrent(book.characters().empty() ? -1 : 0);
    book.setSpeaking(false);
    m_book = std::move(book);
    return std::nullopt;
}

void HeadlessCharacters::speakAs(const std::string& name, HeadlessOutput& output) {
    if (name.empty()) {
        // Only speaking is switched off; the current character stays, so /p and /palette still
        // refer to it.
        m_book.setSpeaking(false);
        return;
    }
    const int index = m_book.indexOf(name);
    if (index < 0) {
        std::string loaded;
        for (const Character& c : m_book.characters())
            loaded += (loaded.empty() ? "" : ", ") + c.name;
        output.error("/as: no character " + name + " (loaded: " +
                     (loaded.empty() ? "none; --character FILE loads one" : loaded) + ")");
        return;
    }
    m_book.setCurrent(index);
    m_book.setSpeaking(true);
}

std::optional<std::string> HeadlessCharacters::paletteLine(const std::string& number,
                                                           HeadlessOutput& output) const {
    const Character* current = m_book.current();
    if (current == nullptr) {
        output.error("/p: no character is loaded (--character FILE)");
        return std::nullopt;
    }
    const std::vector<std::string> lines = paletteLines(current->palette);
    std::size_t n = 0;
    // At most nine digits, so the value is at most 999999999 and std::stoul cannot throw. Anything
    // else leaves n at 0, which the range check below rejects.
    const bool digits = !number.empty() && number.size() < 10 &&
                        number.find_first_not_of("0123456789") == std::string::npos;
    if (digits)
        n = std::stoul(number);
    // With 5 lines, "3" returns lines[2], while "0" and "6" are errors; an empty palette accepts
    // no number.
    if (n < 1 || n > lines.size()) {
        output.error("/p N: N is a line of " + current->name + "'s palette, 1 to " +
                     std::to_string(lines.size()) + " (/palette lists them)");
        return std::nullopt;
    }
    return lines[n - 1];
}

void HeadlessCharacters::listPalette(HeadlessOutput& output) const {
    const Character* current = m_book.current();
    if (current == nullptr) {
        output.error("/palette: no character is loaded (--character FILE)");
        return;
    }
    output.palette(current->name, paletteLines(current->palette));
}

} // namespace tablelink
