#include "core/wire/message_framer.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tablelink {

namespace {

constexpr char kQuote = '"';
constexpr char kComma = ',';
constexpr std::string_view kCommaOrZero{",\0", 2};

// The commands of the protocol, the only ones a station sends, and the one tablelink stations send
// only each other (tablelink_message.h).
constexpr std::array<std::string_view, 8> kProtocolCommands = {
    "AddUser", "ReNameUser", "Message", "UserList", "GMUser", "GMMode", "Disconnect", "Tablelink"};

// The raw game master texts end in one of these plain arguments.
constexpr std::string_view kGmMode = "GMMode";
constexpr std::string_view kGmTrue = "True";
constexpr std::string_view kGmFalse = "False";

// "\"ReNameUser\"" is the longest word the resynchronisation looks for before a comma.
constexpr std::size_t kLongestStart = 12;

bool isBlank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x01 && byte <= 0x20;
}

bool isCommand(std::string_view row) {
    return std::find(kProtocolCommands.begin(), kProtocolCommands.end(), row) !=
           kProtocolCommands.end();
}

bool startsACommand(std::string_view row) {
    return std::any_of(kProtocolCommands.begin(), kProtocolCommands.end(),
                       [row](std::string_view command) { return command.starts_with(row); });
}

// The protocol command that `word`, the bytes before a comma, ends in: plain, or quoted whole.
std::string_view commandAtEnd(std::string_view word) {
    const bool quoted = word.ends_with(kQuote);
    if (quoted)
        word.remove_suffix(1);
    for (std::string_view command : kProtocolCommands) {
        if (!word.ends_with(command))
            continue;
        if (!quoted ||
            (word.size() > command.size() && word[word.size() - command.size() - 1] == kQuote))
            return command;
    }
    return {};
}

} // namespace

MessageFramer::MessageFramer(Commands commands, WireCharset wire)
    : m_commands(commands), m_wireBytes(wire) {}

FramedReads MessageFramer::take(std::string_view bytes) {
    // After a final quote, only the second quote of a '""' cut in two starts a read with a quote
    // (no station's message starts with one), and only a closed peer's line feed with that.
    if (m_readEndedInQuote && !bytes.empty()) {
        m_splitQuoteSeen = m_splitQuoteSeen || bytes.front() == kQuote;
        m_closedPeer = m_closedPeer || bytes.front() == '\n';
    }
    m_messageBeganInRead = false;
    for (std::size_t pos = 0; pos < bytes.size();) {
        if (m_state == State::Resync && bytes[pos] != kComma && bytes[pos] != '\0') {
            pos = skipToComma(bytes, pos);
        } else if (const std::size_t run = quotedRun(bytes, pos); run > 0) {
            m_row.append(bytes.substr(pos, run));
            m_messageBytes += m_wireBytes.add(bytes.substr(pos, run));
            pos += run;
        } else if (const std::string_view command = wholeCommandAt(bytes, pos); !command.empty()) {
            takeWholeCommand(command);
            pos += command.size() + 1;
        } else {
            step(bytes[pos]);
            ++pos;
        }
        if (m_messageBytes > MaxHeldBytes)
            enterResync(m_out.droppedTooLong);
    }
    if (!bytes.empty())
        m_readEndedInQuote = m_state == State::QuoteInRow && m_haveCommand;
    if (completesAtOnce(bytes.size()))
        endRow();
    return std::exchange(m_out, {});
}

// See the top of the header for why this is safe.
bool MessageFramer::completesAtOnce(std::size_t readBytes) const {
    return m_state == State::QuoteInRow && m_haveCommand && !m_closedPeer && !m_splitQuoteSeen &&
           m_messageBeganInRead && readBytes <= AtOnceReadBytes;
}

MessageFramer::Silence MessageFramer::silenceEffect() const {
    if (!m_haveCommand) {
        if (m_state == State::PlainRow)
            return m_silenceInCommand == m_row.size() ? Silence::Nothing : Silence::MarksLeftover;
        return m_state == State::QuoteInRow ? Silence::MarksLeftover : Silence::Nothing;
    }
    switch (m_state) {
    case State::PlainRow:
    case State::QuoteInRow:
        return Silence::Completes;
    case State::BetweenRows:
        if (m_commaLast)
            return Silence::Completes;
        // "GMMode, " is a raw game master text cut by TCP: its word always follows.
        return m_command == kGmMode ? Silence::Nothing : Silence::DropsLeftover;
    case State::AfterRow:
        return m_silenceAfterCommand ? Silence::Nothing : Silence::MarksLeftover;
    case State::QuotedRow:
    case State::Resync:
        break;
    }
    return Silence::Nothing;
}

// A closed peer ends every write in a line feed or a whole raw game master text, so any other
// final byte of its read was a cut of TCP's, a plain argument too (a game master text cut inside
// its word).
std::optional<std::chrono::milliseconds> MessageFramer::idleDelay() const {
    switch (silenceEffect()) {
    case Silence::Nothing:
        return std::nullopt;
    case Silence::Completes:
        return m_closedPeer ? ClosedPeerIdleDelay : IdleFlushDelay;
    case Silence::MarksLeftover:
    case Silence::DropsLeftover:
        return IdleFlushDelay;
    }
    return std::nullopt;
}

FramedReads MessageFramer::flushIdle() {
    switch (silenceEffect()) {
    case Silence::Nothing:
        break;
    case Silence::Completes:
        completeRowAtEnd(); // the argument's end: the message goes out
        // The text ended, so a comma that comes next starts an empty row.
        m_state = State::BetweenRows;
        m_commaLast = false;
        break;
    case Silence::MarksLeftover:
        markLeftover();
        break;
    case Silence::DropsLeftover:
        dropLeftover();
        break;
    }
    return std::exchange(m_out, {});
}

FramedReads MessageFramer::finish() {
    if (m_state != State::Resync) {
        if (silenceEffect() == Silence::Completes)
            completeRowAtEnd();
        else if (m_haveCommand || m_state == State::PlainRow || m_state == State::QuotedRow ||
                 m_state == State::QuoteInRow)
            ++m_out.droppedUnfit;
    }
    clearMessage();
    m_window.clear();
    m_windowEnded = false;
    m_state = State::BetweenRows;
    m_commaLast = false;
    return std::exchange(m_out, {});
}

void MessageFramer::reset() {
    clearMessage();
    m_closedPeer = false;
    m_splitQuoteSeen = false;
    m_readEndedInQuote = false;
    m_window.clear();
    m_windowEnded = false;
    m_state = State::BetweenRows;
    m_commaLast = false;
    m_out = {};
}

// Silence in the command row, or after it: what comes next decides whether it was a pause in the
// middle of one write or the end of a leftover.
void MessageFramer::markLeftover() {
    if (m_haveCommand) {
        m_silenceAfterCommand = true;
    } else if (m_state == State::PlainRow) {
        m_silenceInCommand = m_row.size();
    } else {
        endRow(); // a quoted command's closing quote: nothing can follow it in the row now
        if (m_haveCommand)
            m_silenceAfterCommand = true;
    }
}

void MessageFramer::dropLeftover() {
    ++m_out.droppedUnfit;
    clearMessage();
    m_state = State::BetweenRows;
    m_commaLast = false;
}

// The bytes of a quoted row that can be appended at once: no quote, no zero byte, no command to
// check, and no further than the byte that passes the maximum.
std::size_t MessageFramer::quotedRun(std::string_view bytes, std::size_t pos) const {
    if (m_state != State::QuotedRow || (readingCommand() && m_commands == Commands::Protocol))
        return 0;
    const std::size_t limit = std::min(bytes.size() - pos, MaxHeldBytes + 1 - m_messageBytes);
    std::size_t run = 0;
    while (run < limit && bytes[pos + run] != kQuote && bytes[pos + run] != '\0')
        ++run;
    return run;
}

// A protocol command and its comma at the start of a message, as nearly every message starts:
// taken whole, they leave the framer as stepping through them would. Right after a message (the
// blanks after it included) a row starts a message as it does between rows.
std::string_view MessageFramer::wholeCommandAt(std::string_view bytes, std::size_t pos) const {
    if ((m_state != State::BetweenRows && m_state != State::AfterRow) || m_haveCommand)
        return {};
    const std::string_view rest = bytes.substr(pos);
    for (std::string_view command : kProtocolCommands) {
        if (rest.size() > command.size() && rest.starts_with(command) &&
            rest[command.size()] == kComma)
            return command;
    }
    return {};
}

void MessageFramer::takeWholeCommand(std::string_view command) {
    m_messageBeganInRead = true;
    m_silenceInCommand = std::string::npos;
    m_silenceAfterCommand = false;
    m_row.clear();
    m_commandRaw.clear();
    m_command = command;
    m_haveCommand = true;
    m_messageBytes += m_wireBytes.add(command) + 1; // the comma
    m_state = State::BetweenRows;
    m_commaLast = true;
}

void MessageFramer::step(char c) {
    if (c == '\0') {
        zeroByte();
        return;
    }
    switch (m_state) {
    case State::BetweenRows:
        if (!isBlank(c)) {
            startRow(c);
            return;
        }
        m_commaLast = false;
        if (m_haveCommand)
            ++m_messageBytes;
        return;
    case State::AfterRow:
        if (!isBlank(c) && c != kComma) {
            // After silence, only its comma continues a command: a row here starts a message.
            if (m_haveCommand && m_silenceAfterCommand)
                dropLeftover();
            startRow(c);
            return;
        }
        if (m_haveCommand)
            ++m_messageBytes;
        if (c == kComma) {
            m_state = State::BetweenRows;
            m_commaLast = true;
        }
        return;
    case State::PlainRow:
        plainByte(c);
        return;
    case State::QuotedRow:
        takeRowByte(c);
        if (c == kQuote)
            m_state = State::QuoteInRow;
        else
            m_row += c;
        break;
    case State::QuoteInRow:
        if (c != kQuote) {
            if (c == '\n' && m_haveCommand)
                m_closedPeer = true;
            endRow();
            step(c);
            return;
        }
        takeRowByte(c);
        m_row += kQuote;
        m_state = State::QuotedRow;
        break;
    case State::Resync:
        resyncByte(c);
        return;
    }
    if (readingCommand() && m_commands == Commands::Protocol && !startsACommand(m_row))
        commandFault();
}

void MessageFramer::startRow(char c) {
    m_row.clear();
    if (readingCommand()) {
        m_messageBeganInRead = true;
        m_silenceInCommand = std::string::npos;
        m_silenceAfterCommand = false;
    }
    if (c == kQuote) {
        takeRowByte(c);
        m_state = State::QuotedRow;
        return;
    }
    m_state = State::PlainRow;
    plainByte(c);
}

void MessageFramer::plainByte(char c) {
    if (c == kComma || isBlank(c)) {
        endRow();
        step(c);
        return;
    }
    takeRowByte(c);
    if (m_row.size() == m_silenceInCommand)
        m_messageBeganInRead = true; // unless the row turns out to be one command, it starts here
    m_row += c;
    if (readingCommand()) {
        if (m_commands == Commands::Protocol && !startsACommand(m_row))
            commandFault();
    } else if (m_command == kGmMode && (m_row == kGmTrue || m_row == kGmFalse)) {
        endRow(); // a fixed text: what follows is the next message
    }
}

void MessageFramer::takeRowByte(char c) {
    m_messageBytes += m_wireBytes.add(c);
    if (readingCommand() && m_commands == Commands::Protocol)
        m_commandRaw += c;
}

void MessageFramer::endRow() {
    m_state = State::AfterRow;
    if (readingCommand()) {
        // Silence fell inside the row: unless the whole is a command, the part before it was a
        // leftover and the message starts after it. Silence at its very end is silence after it.
        const std::size_t silence = std::exchange(m_silenceInCommand, std::string::npos);
        const bool silenceAfter = silence == m_row.size();
        if (silence < m_row.size()) {
            if (isCommand(m_row)) {
                m_messageBeganInRead = false; // in an earlier read, before the silence
            } else {
                ++m_out.droppedUnfit;
                m_row.erase(0, silence);
                m_messageBytes = m_row.size();
            }
        }
        if (m_commands == Commands::Protocol && !isCommand(m_row)) {
            commandFault();
            return;
        }
        m_command = std::exchange(m_row, {});
        m_commandRaw.clear();
        m_haveCommand = true;
        m_silenceAfterCommand = silenceAfter;
        return;
    }
    m_out.messages.push_back({std::exchange(m_command, {}), std::exchange(m_row, {})});
    clearMessage();
}

// What the end of a text completes, as decodeCommaText reads it there.
void MessageFramer::completeRowAtEnd() {
    if (m_state == State::PlainRow || m_state == State::QuoteInRow) {
        endRow();
    } else if (m_state == State::BetweenRows && m_commaLast) {
        m_row.clear();
        endRow();
    }
}

void MessageFramer::zeroByte() {
    if (m_state == State::Resync) {
        m_window.clear();
        m_windowEnded = false;
        return;
    }
    // The text ends here, but a quoted row cut by the zero byte would be delivered in part.
    if (m_state != State::QuotedRow)
        completeRowAtEnd();
    if (m_state == State::Resync) {
        m_window.clear();
        m_windowEnded = false;
    } else {
        enterResync(m_out.droppedUnfit);
    }
}

// Only the bytes just before a comma can make a start, so the search jumps from comma to comma.
std::size_t MessageFramer::skipToComma(std::string_view bytes, std::size_t pos) {
    const std::size_t end = std::min(bytes.find_first_of(kCommaOrZero, pos), bytes.size());
    resyncText(bytes.substr(pos, end - pos));
    return end;
}

// Bytes without a comma or a zero byte: the window keeps the end of the last word.
void MessageFramer::resyncText(std::string_view text) {
    std::size_t wordEnd = text.size();
    while (wordEnd > 0 && isBlank(text[wordEnd - 1]))
        --wordEnd;
    const std::string_view body = text.substr(0, wordEnd);
    std::size_t wordStart = body.size();
    while (wordStart > 0 && !isBlank(body[wordStart - 1]))
        --wordStart;
    if (!body.empty()) {
        // A blank before the last word, or one after the window's, separates them.
        if (wordStart > 0 || m_windowEnded)
            m_window.clear();
        const std::string_view word = body.substr(wordStart);
        m_window.append(word.substr(word.size() - std::min(word.size(), kLongestStart)));
        if (m_window.size() > kLongestStart)
            m_window.erase(0, m_window.size() - kLongestStart);
        m_windowEnded = false;
    }
    if (wordEnd < text.size())
        m_windowEnded = true;
}

void MessageFramer::resyncByte(char c) {
    if (c == kComma)
        resyncComma();
    else
        resyncText(std::string_view(&c, 1));
}

void MessageFramer::resyncComma() {
    const std::string_view command = commandAtEnd(m_window);
    const std::size_t wordBytes = m_window.size();
    m_window.clear();
    m_windowEnded = false;
    if (command.empty())
        return;
    // As if the text started at the command: its row is read and the comma after it.
    m_command = command;
    m_haveCommand = true;
    m_messageBeganInRead = true;
    m_messageBytes = wordBytes + 1;
    m_state = State::BetweenRows;
    m_commaLast = true;
}

void MessageFramer::commandFault() {
    const std::string raw = std::exchange(m_commandRaw, {});
    enterResync(m_out.droppedUnfit);
    for (std::size_t i = 1; i < raw.size(); ++i)
        resyncByte(raw[i]);
}

void MessageFramer::enterResync(int& dropCounter) {
    ++dropCounter;
    clearMessage();
    m_window.clear();
    m_windowEnded = false;
    m_state = State::Resync;
}

void MessageFramer::clearMessage() {
    m_haveCommand = false;
    m_command.clear();
    m_row.clear();
    m_commandRaw.clear();
    m_messageBytes = 0;
    m_silenceInCommand = std::string::npos;
    m_silenceAfterCommand = false;
    m_wireBytes.reset();
}

} // namespace tablelink
