#pragma once
// What this station remembers between runs, with the values of a first start.

#include <QByteArray>
#include <QString>

#include "core/base/local_time.h"
#include "qtnet/text_encoding.h"

namespace tablelink {

enum class ConnectMode { Client, Server };

struct StationSettings {
    // From the last opening that succeeded.
    ConnectMode mode = ConnectMode::Client;
    QString address = QStringLiteral("127.0.0.1");
    quint16 port = 2000;
    QString userName = QStringLiteral("User 1");

    WireCharset encoding = WireCharset::Utf8;
    bool reconnect = true;
    bool tls = false;
    // The id of the game system a table served from here plays; empty for none.
    QString gameSystem;
    // Whether a table served from here also serves the web page to browsers, and on which port.
    bool webPage = false;
    quint16 webPort = 8080;
    // A client presents the game master's password as it joins (the password itself is kept
    // only in the file of remembered passwords, when the user asks).
    bool joinAsGameMaster = false;
    // The time in front of each line of the chat log.
    TimeStampStyle logTimes = TimeStampStyle::Minutes;
    bool logFile = true;
    // A line that names this station's user or their character sounds the beep.
    bool mentionSound = false;
    // QWidget::saveGeometry() of the main window; empty before the first run ends.
    QByteArray windowGeometry;
    // QMainWindow::saveState(): where the character panel is and whether it shows.
    QByteArray windowState;
    // QSplitter::saveState() of the line between the chat log and the participant list.
    QByteArray logSplitter;
    // Points the chat log and the chat entry are larger (or smaller) than the window's text.
    int textZoom = 0;

    bool operator==(const StationSettings&) const = default;
};

} // namespace tablelink
