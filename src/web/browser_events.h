#pragma once
// What a browser player's page is told, as JSON text messages over its WebSocket: each one an
// object whose "t" names it. The page writes every text it is given as text, never as markup.
//
//   {"t":"line","time":"21:04:07","speaker":"Alice","text":"…","kind":"chat","colour":"#…",
//    "textColour":"#…","tab":0,"whisperTo":"","n":12}     one line of the log, as this seat got it,
//                                                           numbered from 1 (a notice the seat
//                                                           adds for the page alone has none);
//    "origin":"history" said before the player joined, "origin":"missed" while its page was
//    away, "again":true sent once already to a page that held it: none of them counts as new
//   {"t":"seat","token":"…"}                               the token that brings the page back
//   {"t":"users","names":[…],"gm":0,"me":"Alice"}          the participant list and the game master
//   {"t":"tabs","names":["メイン","雑談"]}                  the table's tabs
//   {"t":"character","name":"…","palette":[…],"speaking":true}   the imported character
//   {"t":"refused","text":"…"}                              a request that failed, as the table
//                                                           words it
//   {"t":"refused","code":"tooFast"}                        one the page words itself: tooFast,
//                                                           badRequest, noName
//   {"t":"closed","ended":false}                            the seat has ended and the socket
//                                                           closes; ended: the table ended;
//                                                           "takenOver":true: another page
//                                                           came back to the seat;
//                                                           "removed":true: the game master
//                                                           removed the player (or its address
//                                                           is banned): the page stays away
//   {"t":"challenge","table":"tablelink-proof,table,…","gm":"tablelink-proof,gm,…"}
//                                                           what the table's proofs are computed
//                                                           over now (either may be missing):
//                                                           lowercase hex of HMAC-SHA-256 under
//                                                           the password, answered with "answer"
//   {"t":"password","kind":"table","trouble":"wrong","text":"…","retryAfter":30}
//                                                           why a password is asked for again:
//                                                           kind table or gm; trouble wrong,
//                                                           wait (retryAfter seconds), notTaken
//                                                           (no GM password at this table) or
//                                                           expired (the challenge went unanswered
//                                                           in time: "again" brings a new one);
//                                                           text: the station's notice
//
// kind: chat, notice, success, failure, partial, secret.

#include "core/base/password_request.h"
#include "core/character/character.h"
#include "core/log/log_line.h"
#include "core/state/table_tabs.h"
#include "core/state/user_list.h"

#include <QByteArray>

#include <optional>
#include <string>

namespace tablelink {

// How a line reaches the page: as it came, again (after a reload), or missed while the page was
// away.
enum class LineSending { Live, Again, Missed };

QByteArray lineEvent(const LogLine& line, qint64 number = 0,
                     LineSending sending = LineSending::Live);
QByteArray seatEvent(const std::string& token);
QByteArray usersEvent(const UserList& users, int gmIndex, const std::string& ownName);
QByteArray tabsEvent(const TableTabs& tabs);
QByteArray characterEvent(const Character& character, bool speaking);
QByteArray refusedEvent(const std::string& text);
QByteArray refusedCodeEvent(const char* code);
// Why a seat ends, as its page is told.
enum class SeatEnd { Closed, TableEnded, TakenOver, Removed };
QByteArray closedEvent(SeatEnd end);
QByteArray challengeEvent(const std::optional<std::string>& tableMessage,
                          const std::optional<std::string>& gmMessage);
// `request` without Missing, which a challenge tells; Expired: the table's challenge went
// unanswered in time.
QByteArray passwordEvent(PasswordKind kind, std::string_view trouble, const std::string& text,
                         std::chrono::seconds retryAfter = {});
std::string_view passwordTroubleWord(PasswordTrouble trouble);

} // namespace tablelink
