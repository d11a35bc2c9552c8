#include "web/web_table.h"

#include "core/base/notice_texts.h"

#include <QTimer>

#include <algorithm>
#include <chrono>

namespace tablelink {

namespace {
// The participant row of `seat` at the serving station, -1 for none.
int rowOfSeat(const Station& station, SeatId seat) {
    const std::vector<SeatId>& seats = station.serverRowSeats();
    const auto it = std::find(seats.begin(), seats.end(), seat);
    return it == seats.end() ? -1 : static_cast<int>(it - seats.begin());
}
} // namespace

WebTable::WebTable(Station& station, QtServerSocket& server, UserAlerts& alerts, QObject* parent)
    : QObject(parent), m_state(station.state()), m_alerts(alerts),
      m_endpoint(server, [&station](SeatId seat) { return rowOfSeat(station, seat); }) {
    m_state.addObserver(this);
}

WebTable::~WebTable() {
    m_state.removeObserver(this);
}

void WebTable::setPort(std::optional<std::uint16_t> port) {
    m_port = port;
    m_endpoint.close();
    follow();
}

void WebTable::modeChanged(StationMode) {
    QMetaObject::invokeMethod(this, &WebTable::follow, Qt::QueuedConnection);
}

void WebTable::follow() {
    if (m_state.mode() != StationMode::Server || !m_port) {
        m_endpoint.close(m_state.mode() != StationMode::Server);
        return;
    }
    if (m_endpoint.isListening())
        return;
    if (!runReported(m_alerts, [&] { m_endpoint.open(*m_port); }))
        return;
    m_state.appendNotice(webPageNotice(m_endpoint.localPort()));
    emit listening(m_endpoint.localPort(), m_endpoint.usesTls());
}

// Each seat hears the table's end through its pipe a turn or two after the station left, and
// closes its page's socket then; the endpoint's closing on the mode's change tells the rest.
void WebTable::afterSeatsEnded(std::function<void()> then) {
    if (m_endpoint.seatCount() == 0) {
        then();
        return;
    }
    auto* poll = new QTimer(this);
    const auto deadline = std::chrono::steady_clock::now() + SeatsEndWithin;
    connect(poll, &QTimer::timeout, this, [this, poll, deadline, then = std::move(then)] {
        if (m_endpoint.seatCount() > 0 && std::chrono::steady_clock::now() < deadline)
            return;
        poll->deleteLater();
        poll->stop();
        then();
    });
    poll->start(std::chrono::milliseconds(5));
}

} // namespace tablelink
