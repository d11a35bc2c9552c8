#pragma once
// The serving station's web page, opt-in: while the station serves, its WebEndpoint listens on
// the chosen port; when the table ends, every browser seat ends with it. A port that cannot be
// listened on is told to the alerts; the table's own port serves on.

#include "core/base/user_alerts.h"
#include "core/state/station_state.h"
#include "core/station.h"
#include "web/web_endpoint.h"

#include <QObject>

#include <cstdint>
#include <optional>

namespace tablelink {

class QtServerSocket;

class WebTable final : public QObject, private StationObserver {
    Q_OBJECT
public:
    WebTable(Station& station, QtServerSocket& server, UserAlerts& alerts,
             QObject* parent = nullptr);
    ~WebTable() override;

    // From the next time the station serves; none: no page. While serving, at once.
    void setPort(std::optional<std::uint16_t> port);
    const std::optional<std::uint16_t>& port() const { return m_port; }
    bool isListening() const { return m_endpoint.isListening(); }
    std::uint16_t localPort() const { return m_endpoint.localPort(); }
    const WebEndpoint& endpoint() const { return m_endpoint; }

signals:
    // The page is served at this port now.
    void listening(std::uint16_t port);

private:
    void modeChanged(StationMode mode) override;
    void follow();

    StationState& m_state;
    UserAlerts& m_alerts;
    WebEndpoint m_endpoint;
    std::optional<std::uint16_t> m_port;
};

} // namespace tablelink
