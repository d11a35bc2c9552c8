#pragma once
// What tablelink stations say to each other beyond the protocol: one command, Tablelink, whose
// argument is comma text, a verb and its fields. Only a station that knows its peer is a
// tablelink station sends it (docs/tablelink-exchanges.md has the exchanges):
//   - a client once its server has ended a message in the closed form with a line feed
//     (MessageFramer::knowsClosedPeer), which an unmodified server never writes;
//   - a server only to a seat that has said hello.
// A verb a station does not know is ignored, so that either side can offer more than the other.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

namespace command {
inline constexpr std::string_view Tablelink = "Tablelink";
} // namespace command

namespace tablelinkVerb {
// hello,VERSION,FEATURE...: the client's first, and the server's answer with what it offers.
inline constexpr std::string_view Hello = "hello";
// Feature "history", server to client: history,LINE for each line said before the station joined
// that everyone read, oldest first, then history-end (also when there was none).
inline constexpr std::string_view History = "history";
inline constexpr std::string_view HistoryEnd = "history-end";
// Feature "resume": token,TOKEN from the server, the seat's resume token; resume,TOKEN from a
// client that comes back, just before its hello; the server answers resume-refused, or
// missed,LINE for each line it may read that was said while it was away, then missed-end.
inline constexpr std::string_view Token = "token";
inline constexpr std::string_view Resume = "resume";
inline constexpr std::string_view ResumeRefused = "resume-refused";
inline constexpr std::string_view Missed = "missed";
inline constexpr std::string_view MissedEnd = "missed-end";
// Feature "commitment", server to client (core/wire/roll_commitment.h): commitment,NUMBER,HEX
// when a secret roll is made, before its first line to the seat; at the reveal commitment again
// and proof,NUMBER,NONCE,PREFIX,LINE..., before the first revealed line.
inline constexpr std::string_view Commitment = "commitment";
inline constexpr std::string_view Proof = "proof";
// A table with a password: challenge,NONCE,WANTED... from the server, what it wants proved with
// the seat's nonce ("table", "gm"); answer,TABLE,GM from the client, each an HMAC in hex or
// empty; the server answers answer-refused,PURPOSE, answer-wait,PURPOSE,SECONDS (too many wrong
// tries from the address), or gm-accepted (docs/tablelink-exchanges.md, "Passwords").
inline constexpr std::string_view Challenge = "challenge";
inline constexpr std::string_view Answer = "answer";
inline constexpr std::string_view AnswerRefused = "answer-refused";
inline constexpr std::string_view AnswerWait = "answer-wait";
inline constexpr std::string_view GmAccepted = "gm-accepted";
} // namespace tablelinkVerb

namespace tablelinkFeature {
inline constexpr std::string_view History = "history";
inline constexpr std::string_view Resume = "resume";
inline constexpr std::string_view Commitment = "commitment";
// Named by a server that takes a game master's password.
inline constexpr std::string_view GmPassword = "gm-password";
} // namespace tablelinkFeature

// How long a server that offers resume keeps the seat of a station that dropped, and its name.
inline constexpr std::chrono::minutes kSeatKeptFor{10};

// The version of the exchanges; a station reads a hello of any version by its features.
inline constexpr std::string_view kTablelinkExchangeVersion = "1";

struct TablelinkMessage {
    std::string verb;
    std::vector<std::string> fields;

    // The field at `index`, empty when there is none.
    const std::string& field(std::size_t index) const;
};

// The closed message Tablelink,"VERB,FIELD...".
std::string encodeTablelinkMessage(std::string_view verb,
                                   const std::vector<std::string>& fields = {});
// The argument of a Tablelink message; none for one without a verb.
std::optional<TablelinkMessage> decodeTablelinkMessage(std::string_view argument);

// A hello names the features its station offers after the version.
std::vector<std::string> helloFields(const std::vector<std::string>& features);
std::vector<std::string> helloFeatures(const TablelinkMessage& hello);

} // namespace tablelink
