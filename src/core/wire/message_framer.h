#pragma once
// Cuts the bytes one connection receives into messages. The wire has no framing: a message is the
// comma text of two rows, command and argument, and the next message follows with nothing between.
// Rows are read exactly as decodeCommaText reads the whole stream, whatever the cuts of the reads;
// a message leaves the framer once its argument row can no longer grow:
//   - a quoted argument once the byte after its closing quote is seen (a '"' there would have made
//     the pair '""', a quote inside the row), so a closed message keeps a blank after its quote;
//   - a plain argument once a comma or blank follows it;
//   - the argument of GMMode as soon as it reads True or False: the server writes the raw texts
//     "GMMode, True" and "GMMode, False" with nothing after them, so a reader that comes late
//     finds the next message right behind them and must not run it into the argument. A read
//     that ends in "GMMode, " was cut inside such a text: its word comes, so silence waits for it.
// Otherwise the message waits for more bytes or for silence: the caller calls flushIdle once
// idleDelay() has passed without a read. Silence completes the argument as the end of a read
// completes it for a station that decodes each read alone: a plain one, one after a final quote,
// an empty one after a final comma. An open quoted argument is kept, since only its rest can close
// it. A message whose argument has not begun is a leftover: no station ends a write there, so
// what comes after the silence starts a message of its own unless it continues the leftover into
// a message (a command cut in two by the pause still reads as that command; a command followed by
// its comma still takes its argument); the leftover is dropped.
//
// The silence is the idle gap (~50 ms), after which the sender has finished its write, but for a
// peer that has once ended a message in the closed form, its closing quote followed by a line
// feed: that is a tablelink station, which writes every message so (closed_message.h), or a raw
// game master text. Its read that ends in a quote, a comma or a plain argument was cut by TCP,
// maybe between the two quotes of a '""' or inside "True", so the framer waits the longer
// ClosedPeerIdleDelay for the rest, long enough for a lost segment to be sent again, short enough
// that a peer which stops closing its messages is held a moment only.
//
// An unmodified station writes its messages without the line feed, so each one of its chat lines
// would wait the idle gap. A read that ends in a closing quote completes the message at once when
//   - the peer has never closed a message (above),
//   - the message began in this read and the read is at most AtOnceReadBytes long, and
//   - no read of this stream has ended between the two quotes of a '""' (the next read began
//     with a quote after one that ended in a final quote).
// The reasoning: a read ends where a TCP segment ended, and TCP ends a segment before the end of
// what the sender wrote only when the segment is full, and no path carries segments that small;
// so such a read ends where the sender's write ended, and an unmodified station writes one whole
// message per write. The last condition keeps a stream that does show such cuts (an unusual
// sender, a tunnel) on the idle gap from its first one on; that first one is the rule's cost.
//
// The end of the stream (finish) completes what silence would complete, for every peer, and drops
// the rest.
//
// Sizes are counted as the bytes were on the wire (wire_byte_counter.h): over Shift-JIS the
// station reads UTF-8 that may be up to three times as long, so the memory held is bounded by
// three times MaxHeldBytes there.
//
// Faults, each dropped whole and counted, never delivered in part:
//   - a message that has not closed within MaxHeldBytes (too long);
//   - with Commands::Protocol, a first row that is not a command of the protocol, found as soon
//     as its bytes stop being the start of one (so at most a dozen bytes are held for it);
//   - a zero byte, which no station sends (a text ends at it: what it completes is delivered);
//   - a leftover (above).
// After a fault the framer has lost the rows, so it resynchronises: it discards bytes up to the
// next protocol command name followed by a comma, in any form the comma text reads as that
// command ("Message,", "\"Message\",", "Message ,", "GMMode, True" ...), where every station's
// messages start, and reads on from its first letter. Bytes of a first row that failed are
// searched too, from its second byte, so "GMGMUser,..." resumes at "GMUser,". Silence does not
// end the search.
//
// Time is linear in the bytes and memory stays below MaxHeldBytes plus a dozen bytes.

#include <chrono>
#include <cstddef>
#include <optional>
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
    // The silence after which a reader calls flushIdle, and the longer one for a closed peer.
    static constexpr std::chrono::milliseconds IdleFlushDelay{50};
    static constexpr std::chrono::milliseconds ClosedPeerIdleDelay{500};
    // The longest read whose final quote may complete its message at once; see the top.
    static constexpr std::size_t AtOnceReadBytes = 512;

    enum class Commands {
        Protocol, // only the seven commands of the protocol and Tablelink start a message
        Any,      // any first row is a command, for a reader that must pass unknown ones on
    };

    explicit MessageFramer(Commands commands = Commands::Protocol,
                           WireCharset wire = WireCharset::Utf8);

    // The messages these bytes, one read, complete, in order.
    FramedReads take(std::string_view bytes);
    // How long the caller waits after a read before it calls flushIdle; none when silence would
    // change nothing.
    std::optional<std::chrono::milliseconds> idleDelay() const;
    // That silence has passed; see the top of the file.
    FramedReads flushIdle();
    // The stream has ended: what silence would complete goes out, the rest is dropped.
    FramedReads finish();
    // Wire bytes of the message in progress.
    std::size_t heldBytes() const { return m_messageBytes; }
    // The peer has ended a message in the closed form; see the top of the file.
    bool knowsClosedPeer() const { return m_closedPeer; }
    // A read of this stream has ended between the two quotes of a '""'.
    bool hasSeenSplitQuote() const { return m_splitQuoteSeen; }
    void reset();

private:
    enum class State { BetweenRows, PlainRow, QuotedRow, QuoteInRow, AfterRow, Resync };
    // What silence would do to what is held.
    enum class Silence { Nothing, Completes, MarksLeftover, DropsLeftover };

    Silence silenceEffect() const;
    bool completesAtOnce(std::size_t readBytes) const;
    std::string_view wholeCommandAt(std::string_view bytes, std::size_t pos) const;
    void takeWholeCommand(std::string_view command);
    void step(char c);
    void startRow(char c);
    void plainByte(char c);
    void takeRowByte(char c);
    void endRow();
    void completeRowAtEnd();
    void markLeftover();
    void dropLeftover();
    void zeroByte();
    void resyncByte(char c);
    void resyncText(std::string_view text);
    void resyncComma();
    std::size_t skipToComma(std::string_view bytes, std::size_t pos);
    void commandFault();
    void enterResync(int& dropCounter);
    void clearMessage();
    bool readingCommand() const { return !m_haveCommand; }
    std::size_t quotedRun(std::string_view bytes, std::size_t pos) const;

    Commands m_commands;
    WireByteCounter m_wireBytes;
    bool m_closedPeer = false;
    bool m_splitQuoteSeen = false;
    bool m_readEndedInQuote = false; // the last read ended in a final quote
    bool m_messageBeganInRead = false;
    State m_state = State::BetweenRows;
    bool m_commaLast = false; // BetweenRows only: the last byte was a comma
    bool m_haveCommand = false;
    std::string m_command;
    std::string m_row;        // the row being read, quotes undone
    std::string m_commandRaw; // its bytes as received while it is a command being checked
    std::size_t m_messageBytes = 0;
    // Where silence fell in the command row being read, or after the command (see the top).
    std::size_t m_silenceInCommand = std::string::npos;
    bool m_silenceAfterCommand = false;
    // Resync: the last bytes of the word before the next comma, as long as the longest start,
    // and whether blanks followed them.
    std::string m_window;
    bool m_windowEnded = false;
    FramedReads m_out;
};

} // namespace tablelink
