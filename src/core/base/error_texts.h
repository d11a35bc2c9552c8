#pragma once
// The station's own texts for failures, exactly as the user sees them (UTF-8).

#include <cstddef>
#include <string>
#include <string_view>

namespace tablelink {

inline constexpr std::string_view kSocketCreateFailedText = "ソケットが作成できません";
inline constexpr std::string_view kNoAddressText = "アドレスが指定されていません";
inline constexpr std::string_view kConnectFailedCaption = "エラー";
// Starts with a carriage return so that the dialog shows an empty first line.
inline constexpr std::string_view kConnectFailedText = "\r接続できませんでした。";

// A failed network call: the system's description and number of the error, and the call's name
// ("bind", "connect", "send", "recv").
// A TLS server whose certificate is not the one remembered for its address and port, kept in
// the file at `knownServers`.
std::string changedCertificateText(std::string_view host, int port, std::string_view remembered,
                                   std::string_view presented, std::string_view knownServers);
std::string socketErrorText(std::string_view description, int number, std::string_view api);
std::string indexOutOfRangeText(int index);
std::string notIntegerText(std::string_view text);
// A chat line whose message would exceed the maximum that every station reads whole.
std::string lineTooLongText(std::size_t maxBytes);

// The web page's port could not be listened on; the table's own port serves on.
std::string webListenFailedText(int port, std::string_view reason);

// The error report ends its text with a full stop unless the last character already is one or
// sorts below it.
std::string withFullStop(std::string text);

} // namespace tablelink
