#pragma once
// What a browser player's page is told, as JSON text messages over its WebSocket: each one an
// object whose "t" names it. The page writes every text it is given as text, never as markup.
//
//   {"t":"line","time":"21:04:07","speaker":"Alice","text":"…","kind":"chat","colour":"#…",
//    "textColour":"#…","tab":0,"whisperTo":""}            one line of the log, as this seat got it
//   {"t":"users","names":[…],"gm":0,"me":"Alice"}          the participant list and the game master
//   {"t":"tabs","names":["メイン","雑談"]}                  the table's tabs
//   {"t":"character","name":"…","palette":[…],"speaking":true}   the imported character
//   {"t":"refused","text":"…"}                              a request that failed, as the table
//                                                           words it
//   {"t":"refused","code":"tooFast"}                        one the page words itself: tooFast,
//                                                           badRequest, noName
//   {"t":"closed","ended":false}                            the seat has ended and the socket
//                                                           closes; ended: the table ended
//
// kind: chat, notice, success, failure, partial, secret.

#include "core/character/character.h"
#include "core/log/log_line.h"
#include "core/state/table_tabs.h"
#include "core/state/user_list.h"

#include <QByteArray>

#include <string>

namespace tablelink {

QByteArray lineEvent(const LogLine& line);
QByteArray usersEvent(const UserList& users, int gmIndex, const std::string& ownName);
QByteArray tabsEvent(const TableTabs& tabs);
QByteArray characterEvent(const Character& character, bool speaking);
QByteArray refusedEvent(const std::string& text);
QByteArray refusedCodeEvent(const char* code);
QByteArray closedEvent(bool tableEnded);

} // namespace tablelink
