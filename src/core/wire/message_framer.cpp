#include "core/wire/message_framer.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tablelink {

namespace {

constexpr char kQuote = '"';
constexpr char kComma = ',';
constexpr std::string_view kCommaOrZero{",\0", 2};

// The commands of the protocol, the only ones a station sends.
constexpr std::array<std::string_view, 7> kProtocolCommands = {
    "AddUser", "ReNameUser", "Message", "UserList", "GMUser", "GMMode", "Disconnect"};

// "ReNameUser," is the longest point the resynchronisation looks for.
constexpr std::size_t kLongestStart = 11;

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

} // namespace

MessageFramer::MessageFramer(Commands commands, WireCharset wire)
    : m_commands(commands), m_wireBytes(wire) {}

FramedReads MessageFramer::take(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        if (m_state == State::Resync && bytes[pos] != kComma && bytes[pos] != '\0') {
            pos = skipToComma(bytes, pos);
        } else if (const std::size_t run = quotedRun(bytes, pos); run > 0) {
            m_row.append(bytes.substr(pos, run));
            m_messageBytes += m_wireBytes.add(bytes.substr(pos, run));
            pos += run;
        } else {
            step(bytes[pos]);
            ++pos;
        }
        if (m_messageBytes > MaxHeldBytes)
            enterResync(m_out.droppedTooLong);
    }
    return std::exchange(m_out, {});
}

FramedReads MessageFramer::flushIdle() {
    if (awaitsIdleFlush()) {
        completeRowAtEnd(); // the argument's end: the message goes out
        // The text ended, so a comma that comes next starts an empty row.
        m_state = State::BetweenRows;
        m_commaLast = false;
    }
    return std::exchange(m_out, {});
}

// Only once the argument has begun: no station ends a write before it, but a pause in the
// middle of a split one could fall there. A closed peer ends its writes only in a plain row.
bool MessageFramer::awaitsIdleFlush() const {
    if (!m_haveCommand)
        return false;
    if (m_state == State::PlainRow)
        return true;
    return !m_closedPeer &&
           (m_state == State::QuoteInRow || (m_state == State::BetweenRows && m_commaLast));
}

void MessageFramer::reset() {
    clearMessage();
    m_closedPeer = false;
    m_window.clear();
    m_state = State::BetweenRows;
    m_commaLast = false;
    m_out = {};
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
    m_row += c;
    if (readingCommand() && m_commands == Commands::Protocol && !startsACommand(m_row))
        commandFault();
}

void MessageFramer::takeRowByte(char c) {
    m_messageBytes += m_wireBytes.add(c);
    if (readingCommand() && m_commands == Commands::Protocol)
        m_commandRaw += c;
}

void MessageFramer::endRow() {
    m_state = State::AfterRow;
    if (readingCommand()) {
        if (m_commands == Commands::Protocol && !isCommand(m_row)) {
            commandFault();
            return;
        }
        m_command = std::exchange(m_row, {});
        m_commandRaw.clear();
        m_haveCommand = true;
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
        return;
    }
    // The text ends here, but a quoted row cut by the zero byte would be delivered in part.
    if (m_state != State::QuotedRow)
        completeRowAtEnd();
    if (m_state == State::Resync)
        m_window.clear();
    else
        enterResync(m_out.droppedUnfit);
}

// Only the bytes just before a comma can make a start, so the search jumps from comma to comma.
std::size_t MessageFramer::skipToComma(std::string_view bytes, std::size_t pos) {
    const std::size_t end = std::min(bytes.find_first_of(kCommaOrZero, pos), bytes.size());
    const std::string_view skipped = bytes.substr(pos, end - pos);
    m_window.append(skipped.substr(skipped.size() - std::min(skipped.size(), kLongestStart)));
    if (m_window.size() > kLongestStart)
        m_window.erase(0, m_window.size() - kLongestStart);
    return end;
}

void MessageFramer::resyncByte(char c) {
    m_window += c;
    if (m_window.size() > kLongestStart)
        m_window.erase(0, m_window.size() - kLongestStart);
    if (c != kComma)
        return;
    const std::string_view window = m_window;
    for (std::string_view command : kProtocolCommands) {
        if (window.size() > command.size() &&
            window.substr(window.size() - 1 - command.size(), command.size()) == command) {
            // As if the text started at the command: its row is read and the comma after it.
            m_window.clear();
            m_command = command;
            m_haveCommand = true;
            m_messageBytes = command.size() + 1;
            m_state = State::BetweenRows;
            m_commaLast = true;
            return;
        }
    }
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
    m_state = State::Resync;
}

void MessageFramer::clearMessage() {
    m_haveCommand = false;
    m_command.clear();
    m_row.clear();
    m_commandRaw.clear();
    m_messageBytes = 0;
    m_wireBytes.reset();
}

} // namespace tablelink
