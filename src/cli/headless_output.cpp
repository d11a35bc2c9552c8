/*
 * Writes a station's events to a C stream, as readable lines or as one JSON object per event.
 * Observer calls such as modeChanged and chatLineAppended build their output from their arguments
 * and from the sockets and state set beforehand, and leave out what would need a pointer that is
 * still null. Names and texts pass through jsonString or readable, which keep them from breaking
 * the line. Everything ends in print, which flushes at once or asks the scheduler for one flush()
 * that covers the lines printed until it runs.
 */
#include "cli/headless_output.h"

#include "core/base/speaker_split.h"
#include "core/character/character_speaker.h"
#include "core/dice/dice_bot_text.h"
#include "core/dice/dice_verdict.h"
#include "core/log/roll_seal.h"
#include "core/server/chat_text_guard.h"
#include "qtnet/display_text.h"

#include <QString>

#include <algorithm>

namespace tablelink {

namespace {
// Station bytes as valid UTF-8: whatever is not UTF-8 shows as replacement characters.
std::string displayBytes(std::string_view bytes) {
    return displayText(bytes).toUtf8().toStdString();
}

// ASCII is UTF-8 already; most lines are that, and skip the round trip through Qt's text.
bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0; });
}

void appendEscape(std::string& out, unsigned code) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(code >> shift) & 0xF];
}

// Every control character escaped (C0, DEL, C1), and the line and paragraph separators, which
// some JSON readers take for line ends.
std::string jsonString(std::string_view bytes) {
    const bool ascii = isAscii(bytes);
    // The text read below is a view, either of the caller's bytes or of this string, so this one
    // has to live until the loop is done.
    const std::string display = ascii ? std::string() : displayBytes(bytes);
    const std::string_view text = ascii ? bytes : std::string_view(display);
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        const auto next = [&](std::size_t k) {
            // Zero past the end, so a sequence cut short matches none of the tests below.
            return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
        };
        if (u == '"' || u == '\\') {
            out += '\\';
            out += text[i];
        } else if (u < 0x20 || u == 0x7F) {
            appendEscape(out, u);
        } else if (u == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) {
            appendEscape(out, next(1));
            i += 1;
        } else if (u == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) {
            // E2 80 A8 gives 0x2000 + 0xA8 - 0x80 = 0x2028. The two bytes that follow are then
            // skipped, or they would be copied after the escape.
            appendEscape(out, 0x2000 + next(2) - 0x80);
            i += 2;
        } else {
            // Other characters of several bytes are copied byte by byte and come out unchanged.
            out += text[i];
        }
    }
    return out + "\"";
}

// A readable line stays one line that reads as it stands: whatever would end it, forge the next
// one or reorder what follows shows as a visible sign.
std::string readable(std::string_view bytes) {
    return isAscii(bytes) ? visibleText(bytes) : visibleText(displayBytes(bytes));
}

// A dialog's text may open or close with line breaks for its layout; an event's never does.
std::string_view withoutOuterLineBreaks(std::string_view text) {
    const std::size_t first = text.find_first_not_of("\r\n");
    if (first == std::string_view::npos)
        return {};
    // For "\n\nabc\n" first is 2 and the last kept character is at 4, so 3 characters remain. The
    // second search cannot fail once the first has found something. Breaks inside the text stay,
    // for jsonString or readable to deal with.
    return text.substr(first, text.find_last_not_of("\r\n") - first + 1);
}

const char* modeName(StationMode mode) {
    switch (mode) {
    case StationMode::Server:
        return "server";
    case StationMode::Client:
        return "client";
    case StationMode::None:
        break;
    }
    return "none";
}
} // namespace

// The stream is not owned: the destructor flushes it but does not close it, so it has to stay open
// for as long as this object lives.
HeadlessOutput::HeadlessOutput(bool json, std::FILE* out) : m_json(json), m_out(out) {}

HeadlessOutput::~HeadlessOutput() {
    // Lines may still be waiting here, when a flush was scheduled and its turn has not come.
    std::fflush(m_out);
}

void HeadlessOutput::modeChanged(StationMode mode) {
    const bool withPort = mode == StationMode::Server && m_server;
    const std::string port = withPort ? std::to_string(m_server->localPort()) : std::string();
    std::string fingerprint;
    bool firstSeen = false;
    if (mode == StationMode::Server && m_server) {
        fingerprint = m_server->certificateFingerprint();
    } else if (mode == StationMode::Client && m_client) {
        if (const auto certificate = m_client->serverCertificate()) {
            fingerprint = certificate->fingerprint;
            firstSeen = certificate->firstSeen;
        }
    }
    if (m_json) {
        std::string fields = std::string(R"({"event":"mode","mode":")") + modeName(mode) + '"' +
                             (withPort ? ",\"port\":" + port : std::string());
        // An empty fingerprint leaves the field out. firstSeen goes only with a client's event,
        // and only in JSON.
        if (!fingerprint.empty())
            fields += R"(,"fingerprint":)" + jsonString(fingerprint) +
                      (mode == StationMode::Client
                           ? std::string(R"(,"firstSeen":)") + (firstSeen ? "true" : "false")
                           : std::string());
        print(fields + "}");
    } else {
        print(std::string("* mode: ") + modeName(mode) + (withPort ? " (port " + port + ")" : "") +
              (fingerprint.empty() ? "" : " (SHA-256 " + fingerprint + ")"));
    }
}

void HeadlessOutput::userListChanged(const UserList& users) {
    // Both forms use the quoted names, so a comma inside a name does not look like a separator. A
    // blank name still adds "" and keeps its place in the list.
    std::string list;
    for (const std::string& name : users.rows())
        list += (list.empty() ? "" : ",") + jsonString(name);
    if (m_json)
        print(R"({"event":"users","users":[)" + list + "]}");
    else
        print("* users: [" + readable(list) + "]");
}

void HeadlessOutput::gmIndexChanged(int index) {
    if (m_json)
        print(R"({"event":"gm","index":)" + std::to_string(index) + "}");
    else
        print("* gm: " + std::to_string(index));
}

void HeadlessOutput::gmRightsChanged(bool rights) {
    const std::string value = rights ? "true" : "false";
    if (m_json)
        print(R"({"event":"rights","gm":)" + value + "}");
    else
        print("* rights: " + value);
}

namespace {

// "dice", the table's game system ("" for none) and what the result says.
std::string diceFields(std::string_view text, const GameSystem* system) {
    const DiceFlags flags = diceFlagsOf(text);
    const auto flag = [](const char* name, bool set) {
        return std::string(",\"") + name + "\":" + (set ? "true" : "false");
    };
    // Starts with a comma: a piece to add to an object that has a field already and is not closed
    // yet.
    return std::string(R"(,"dice":true,"system":)") +
           jsonString(system ? system->id() : std::string_view()) + flag("success", flags.success) +
           flag("failure", flags.failure) + flag("critical", flags.critical) +
           flag("fumble", flags.fumble);
}

} // namespace

void HeadlessOutput::chatLineAppended(const LogLine& line) {
    // Handled before the test of m_chatShown, so notices are printed even where chat is not.
    if (line.kind == LogLineKind::Notice) {
        if (m_json)
            print(R"({"event":"notice","text":)" + jsonString(line.text) + "}");
        else
            print("* " + readable(line.text));
        return;
    }
    if (!m_chatShown)
        return;
    if (m_json) {
        // The object stays open until the print below. Each optional field brings its own leading
        // comma, so whichever of them apply, the result is valid JSON.
        std::string fields = R"({"event":"chat","line":)" + jsonString(line.text);
        if (isDiceBotLine(line.text))
            fields += diceFields(line.text, m_state ? m_state->gameSystem() : nullptr);
        // The first tab is every line's that names no other; scripts of a table without tabs
        // see the events they always saw.
        if (m_state && line.tab > 0 && line.tab < m_state->tabs().names().size())
            fields += R"(,"tab":)" + jsonString(m_state->tabs().names()[line.tab]);
        if (line.isWhisper())
            fields += R"(,"whisper":{"to":)" + jsonString(line.whisperTo) + "}";
        // Sent by a tablelink server after the fact: said before this station joined, or while
        // it was away.
        if (line.origin == LineOrigin::History)
            fields += R"(,"history":true)";
        else if (line.origin == LineOrigin::Missed)
            fields += R"(,"missed":true)";
        // Telling a character from its player needs the state's user list. When either split finds
        // nothing, the field is left out.
        if (m_state) {
            if (const auto speaker = splitSpeaker(line.text).speaker)
                if (const auto parts = splitCharacterSpeaker(*speaker, m_state->userList().rows()))
                    fields += R"(,"character":)" + jsonString(parts->character);
        }
        // A secret roll's line that its tablelink server committed to; the line stays as sent.
        if (line.seal) {
            fields += R"(,"commitment":)" + jsonString(line.seal->commitment);
            // Three cases: true, false, or no field at all while `verified` holds no value. A
            // script must not read the missing field as false.
            if (line.seal->verified)
                fields +=
                    std::string(R"(,"verified":)") + (*line.seal->verified ? "true" : "false");
        }
        print(fields + "}");
    } else {
        // The tab, whisper and history fields exist in JSON only; this form adds nothing but the
        // seal's mark.
        print(readable(line.text) + (line.seal ? rollSealMark(*line.seal) : std::string()));
    }
}

// The JSON form gives no numbers: the entry at index 0 is the line numbered 1. An empty palette
// still prints its event, with an empty list or the heading alone.
void HeadlessOutput::palette(std::string_view character, const std::vector<std::string>& lines) {
    if (m_json) {
        std::string list;
        for (const std::string& line : lines)
            list += (list.empty() ? "" : ",") + jsonString(line);
        print(R"({"event":"palette","character":)" + jsonString(character) + R"(,"lines":[)" +
              list + "]}");
        return;
    }
    print("* palette: " + readable(character));
    for (std::size_t i = 0; i < lines.size(); ++i)
        print("  " + std::to_string(i + 1) + "  " + readable(lines[i]));
}

void HeadlessOutput::error(std::string_view text) {
    // Trimmed before the two forms part, so both show the same text.
    text = withoutOuterLineBreaks(text);
    if (m_json)
        print(R"({"event":"error","text":)" + jsonString(text) + "}");
    else
        print("* error: " + readable(text));
}

void HeadlessOutput::webServing(std::uint16_t port, bool tls) {
    // The closing brace is in both branches. Without TLS the field is missing, not false.
    if (m_json)
        print(R"({"event":"web","port":)" + std::to_string(port) + (tls ? R"(,"tls":true})" : "}"));
    else
        print("* web: port " + std::to_string(port) + (tls ? " (TLS)" : ""));
}

// The one place that writes to the stream. It adds the line end, so callers pass the line without
// one.
void HeadlessOutput::print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), m_out);
    std::fputc('\n', m_out);
    if (!m_scheduleFlush) {
        std::fflush(m_out);
    } else if (!m_flushDue) {
        // Set before the scheduler is called. If the scheduler ran flush() straight away and the
        // flag were set afterwards, it would stay set with no flush to come, and later lines would
        // not ask for one.
        m_flushDue = true;
        m_scheduleFlush();
    }
}

void HeadlessOutput::flush() {
    // Cleared so that the next line printed schedules a flush again.
    m_flushDue = false;
    std::fflush(m_out);
}

} // namespace tablelink
