#pragma once
// The texts of this station's own notices. They are shown and logged, never sent. Names are the
// participants' bytes as they stand; the log view and the files make them safe to show.

#include <string>
#include <string_view>

namespace tablelink {

std::string joinedNotice(std::string_view name);
std::string leftNotice(std::string_view name);
std::string renamedNotice(std::string_view oldName, std::string_view newName);
std::string gameMasterNotice(std::string_view name);
std::string serverStartedNotice(int port);
std::string webPageNotice(int port);

inline constexpr std::string_view ConnectedNotice = "サーバーに接続しました";
// Ended by this station's own Disconnect.
inline constexpr std::string_view DisconnectedNotice = "切断しました";
// A client whose connection ended without its own Disconnect.
inline constexpr std::string_view ConnectionLostNotice = "サーバーとの接続が切れました";
inline constexpr std::string_view TableEndedNotice = "サーバーが終了しました";
// Around what a tablelink server sends of what was said before this station joined, and above
// what was said while it was away.
inline constexpr std::string_view HistoryHeaderNotice = "以下は参加する前の発言です";
inline constexpr std::string_view HistoryDividerNotice = "ここから参加";
inline constexpr std::string_view MissedDividerNotice = "切断中の発言";
// The server did not take this station back as the participant it was: it joins anew.
inline constexpr std::string_view ResumeRefusedNotice =
    "前の参加を続けられませんでした。新しく参加します";
inline constexpr std::string_view ConnectFailedNotice = "接続できませんでした";

// Over TLS: the certificate's fingerprint, which the players confirm with the game master by
// other means the first time.
std::string serverCertificateNotice(std::string_view fingerprint, bool firstSeen);
std::string servingCertificateNotice(std::string_view fingerprint);

// A chat line with a character that the table's code page (its name as `codePage`) has no form
// for: it is not sent, rather than sent altered.
std::string unsendableLineNotice(std::string_view codePage);

// The other side's bytes have no reading in this station's code page `chosen`: it seems to write
// in `other`. Named once per connection, with the fix: the other code page in the connect dialog
// or with --encoding. At a client, about its server; at the server, about the participant `name`
// (empty for a connection that has not joined).
std::string serverCodePageNotice(std::string_view chosen, std::string_view other);
std::string participantCodePageNotice(std::string_view name, std::string_view chosen,
                                      std::string_view other);

// The log file stopped: `reason` is the system's text for the failure.
std::string logFolderFailedNotice(std::string_view folder, std::string_view reason);
std::string logWriteFailedNotice(std::string_view path, std::string_view reason);
// A log file reached its largest size: the last line of the full file, and the notice once the
// lines go on in `next`.
std::string logFileFullText(std::string_view path);
std::string logContinuedText(std::string_view full, std::string_view next);

} // namespace tablelink
