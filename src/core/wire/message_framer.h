#pragma once
// Cuts the bytes one connection receives into messages. The wire has no framing: a message is the
// comma text of two rows, command and argument, and the next message follows with nothing between.
// Rows are read exactly as decodeCommaText reads the whole stream, whatever the cuts of the reads;
// a message leaves the framer once its argument row can no longer grow:
//   - a quoted argument once the byte after its closing quote is seen (a '"' there would have made
//     the pair '""', a quote inside the row), so a closed message keeps a blank after its quote;
//   - a plain argument once a comma or blank follows it.
// Otherwise the framer holds the message until more bytes come or the caller reports an idle gap
// (flushIdle, after ~50 ms of silence: the sender has finished its write). An idle gap completes
// the argument as the end of a read completes it for a station that decodes each read alone: a
// plain one, one after a final quote, an empty one after a final comma. It leaves alone an open
// quoted row, which only its rest can close, and a message whose argument has not begun: no
// station ends a write there, but a pause inside a split one may.
//
// A peer that has once ended a message in the closed form, its closing quote followed by a line
// feed, is a tablelink station: it ends every message so (closed_message.h), but for the two raw
// GMMode texts, which end in a plain row. From then on the framer holds a final quote until the
// byte after it comes, for a pause between the two quotes of a '""' would otherwise end the row
// there, and it no longer takes a final comma for an empty argument, which such a peer never
// writes. A plain argument still ends at an idle gap: that is how the raw GMMode texts end.
//
// Sizes are counted as the bytes were on the wire (wire_byte_counter.h): over Shift-JIS the
// station reads UTF-8 that may be up to three times as long, so the memory held is bounded by
// three times MaxHeldBytes there.
//
// Faults, each dropped whole and counted, never delivered in part:
//   - a message that has not closed within MaxHeldBytes (too long);
//   - with Commands::Protocol, a first row that is not a command of the protocol, found as soon
//     as its bytes stop being the start of one (so at most a dozen bytes are held for it);
//   - a zero byte, which no station sends (a text ends at it: what it completes is delivered).
// After a fault the framer has lost the rows, so it resynchronises: it discards bytes up to the
// next protocol command name directly followed by a comma ("Message,", "GMMode, True" ...), where
// every station's messages start, and reads on from its first letter. Bytes of a first row that
// failed are searched too, from its second byte, so "GMGMUser,..." resumes at "GMUser,". An idle
// gap does not end the search.
//
// Time is linear in the bytes and memory stays below MaxHeldBytes plus a dozen bytes.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/wire/wire_byte_counter.h"

namespace tablelink {

struct FramedMessage {
    std::string command;
    std::string argument;
    bool operator==(const FramedMessage&) const = default;
};

struct FramedReads {
    std::vector<FramedMessage> messages;
    int droppedTooLong = 0; // messages that did not close within MaxHeldBytes
    int droppedUnfit = 0;   // input that reads as no message
};

class MessageFramer {
public:
    // A message of at most this many bytes on the wire always arrives whole.
    static constexpr std::size_t MaxMessageBytes = 64 * 1024;
    // Leaves room for a relayed line that grew at the server (its sender's name replaced by the
    // row's, a formerly plain row quoted) and for stations that do not count.
    static constexpr std::size_t MarginBytes = 16 * 1024;
    static constexpr std::size_t MaxHeldBytes = MaxMessageBytes + MarginBytes;
    // The silence after which a reader calls flushIdle.
    static constexpr std::chrono::milliseconds IdleFlushDelay{50};

    enum class Commands {
        Protocol, // only the seven commands of the protocol start a message
        Any,      // any first row is a command, for a reader that must pass unknown ones on
    };

    explicit MessageFramer(Commands commands = Commands::Protocol,
                           WireCharset wire = WireCharset::Utf8);

    // The messages these bytes complete, in order.
    FramedReads take(std::string_view bytes);
    // Nothing followed for a while; see the top of the file.
    FramedReads flushIdle();
    // True when flushIdle would complete or drop something, so the caller arms its idle timer.
    bool awaitsIdleFlush() const;
    // Wire bytes of the message in progress.
    std::size_t heldBytes() const { return m_messageBytes; }
    // The peer has ended a message in the closed form; see the top of the file.
    bool knowsClosedPeer() const { return m_closedPeer; }
    void reset();

private:
    enum class State { BetweenRows, PlainRow, QuotedRow, QuoteInRow, AfterRow, Resync };

    void step(char c);
    void startRow(char c);
    void plainByte(char c);
    void takeRowByte(char c);
    void endRow();
    void completeRowAtEnd();
    void zeroByte();
    void resyncByte(char c);
    std::size_t skipToComma(std::string_view bytes, std::size_t pos);
    void commandFault();
    void enterResync(int& dropCounter);
    void clearMessage();
    bool readingCommand() const { return !m_haveCommand; }
    std::size_t quotedRun(std::string_view bytes, std::size_t pos) const;

    Commands m_commands;
    WireByteCounter m_wireBytes;
    bool m_closedPeer = false;
    State m_state = State::BetweenRows;
    bool m_commaLast = false; // BetweenRows only: the last byte was a comma
    bool m_haveCommand = false;
    std::string m_command;
    std::string m_row;        // the row being read, quotes undone
    std::string m_commandRaw; // its bytes as received while it is a command being checked
    std::size_t m_messageBytes = 0;
    std::string m_window; // Resync: the last bytes seen, as long as the longest start
    FramedReads m_out;
};

} // namespace tablelink
