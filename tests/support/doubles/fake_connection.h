#pragma once
// One accepted connection that records what the station writes to it. Its label names it in the
// timeline ("7 <- …"); its seat is what the station knows it by.

#include "core/wire/sockets.h"
#include "doubles/timeline.h"

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tablelink::fakes {

class FakeConnection : public Connection {
public:
    FakeConnection(std::string label, SeatId seat, Timeline* timeline = nullptr)
        : m_label(std::move(label)), m_seat(seat), m_timeline(timeline) {}

    SeatId seat() const override { return m_seat; }
    const std::string& label() const { return m_label; }
    bool isOpen() const override { return m_open; }
    void write(std::string_view bytes) override {
        if (!m_open)
            return;
        if (m_failWrite) {
            // Like a failing send: the bytes are not taken and the socket layer reports at once.
            auto fail = std::exchange(m_failWrite, nullptr);
            fail(*this);
            return;
        }
        m_writes.emplace_back(bytes);
        Timeline::add(m_timeline, m_label + " <- " + std::string(bytes));
    }

    std::string peerAddress() const override { return m_peerAddress; }
    // Recorded as "<label> closed"; the test ends the connection when the socket layer would.
    void close() override {
        if (!m_open || m_closeAsked)
            return;
        m_closeAsked = true;
        Timeline::add(m_timeline, m_label + " closed");
    }

    void holdReading(std::chrono::milliseconds duration) override { m_holds.push_back(duration); }

    const std::vector<std::string>& writes() const { return m_writes; }
    // Every write, one after the other, as the peer reads them.
    std::string written() const {
        std::string bytes;
        for (const std::string& write : m_writes)
            bytes += write;
        return bytes;
    }
    const std::vector<std::chrono::milliseconds>& holds() const { return m_holds; }
    bool closeAsked() const { return m_closeAsked; }
    void setPeerAddress(std::string address) { m_peerAddress = std::move(address); }
    void setOpen(bool open) { m_open = open; }
    void failNextWrite(std::function<void(FakeConnection&)> fail) { m_failWrite = std::move(fail); }

private:
    std::string m_label;
    SeatId m_seat;
    Timeline* m_timeline;
    bool m_open = true;
    bool m_closeAsked = false;
    std::vector<std::chrono::milliseconds> m_holds;
    std::string m_peerAddress = "127.0.0.1";
    std::vector<std::string> m_writes;
    std::function<void(FakeConnection&)> m_failWrite;
};

} // namespace tablelink::fakes
