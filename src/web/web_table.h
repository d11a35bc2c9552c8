#pragma once
// The serving station's web page, opt-in: while the station serves, its WebEndpoint listens on
// the chosen port; when the table ends, every browser seat ends with it. A port that cannot be
// listened on is told to the alerts; the table's own port serves on. The log says when the page
// is served.

#include "core/base/user_alerts.h"
#include "core/state/station_state.h"
#include "core/station.h"
#include "web/web_endpoint.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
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
    WebEndpoint& endpoint() { return m_endpoint; }
    // Opens or closes the page now, as the station's mode says. A change of mode does it on the
    // next turn of the event loop by itself, so that a failure's report (a box in the window)
    // never runs inside the state's notification; the headless station calls it to know at once.
    void follow();
    // Once every browser seat has told its page the table ended (at most SeatsEndWithin after
    // the station left), `then` runs: what a program that ends calls after ending the table.
    void afterSeatsEnded(std::function<void()> then);
    static constexpr std::chrono::seconds SeatsEndWithin{2};

signals:
    // The page is served at this port now, over TLS (https) when `tls`.
    void listening(std::uint16_t port, bool tls);

private:
    void modeChanged(StationMode mode) override;

    StationState& m_state;
    UserAlerts& m_alerts;
    WebEndpoint m_endpoint;
    std::optional<std::uint16_t> m_port;
};

} // namespace tablelink
