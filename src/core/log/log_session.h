#pragma once
// The mode a log file records, and what its name and header say of it.

#include "core/base/local_time.h"

#include <string>
#include <string_view>

namespace tablelink {

struct LogSession {
    enum class Role { Server, Client };
    Role role = Role::Server;
    std::string address; // the server a client connected to; unused for a server
    int port = 0;
};

// "2026-12-22_2104_server-2000" or "2026-12-22_2104_client-192.168.0.5-2000", without suffix.
std::string logFileBaseName(const LogSession& session, const LocalTime& started);
// "サーバー ポート 2000" or "クライアント 192.168.0.5 ポート 2000"
std::string logSessionTitle(const LogSession& session);
// Letters, digits, '.', '-' and '_' stay; every other byte becomes '_', so that an address can
// name no other folder and needs no quoting. At most 64 bytes; never empty.
std::string fileNamePart(std::string_view text);

} // namespace tablelink
