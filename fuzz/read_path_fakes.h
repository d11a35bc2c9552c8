/*
 * Replaces the socket, pause and notice interfaces with in-memory versions, and turns fuzzer bytes
 * into numbers, chunks and checks. Opening either socket reports success to the event object at
 * once, inside the call, so setEvents() has to come before open(). The server side owns its
 * connections and lends out pointers and references to them; written bytes are added to a total
 * and discarded. A failed check aborts the process, which the fuzzer sees as a crash.
 */
#pragma once
// Socket seams without sockets for the read-path fuzzers: writes are counted, pauses are free.

#include "core/station.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tablelink::fuzz {

class CountingConnection : public Connection {
public:
    explicit CountingConnection(int handle) : m_handle(std::to_string(handle)) {}
    const std::string& handleText() const override { return m_handle; }
    bool isOpen() const override { return m_open; }
    void write(std::string_view bytes) override { m_written += bytes.size(); }
    bool m_open = true;

private:
    std::string m_handle;
    std::size_t m_written = 0;
};

class ListServerSocket : public ServerSocket {
public:
    void setEvents(ServerSocketEvents* events) override { m_events = events; }
    bool isActive() const override { return m_active; }
    void open(std::int32_t) override {
        // Set before the event, so a handler that asks isActive() already sees true.
        m_active = true;
        m_events->serverListen();
    }
    // Destroys the connections without raising a disconnect event for them; pointers from
    // connections() and references from accept() or at() dangle afterwards.
    void close() override {
        m_active = false;
        m_connections.clear();
    }
    std::uint16_t localPort() const override { return 2000; }
    std::vector<Connection*> connections() const override {
        std::vector<Connection*> list;
        for (const auto& c : m_connections)
            list.push_back(c.get());
        return list;
    }

    // Each connection is its own heap object, so the reference survives growth of the vector and
    // lasts until drop() or close(). Handles count up from 5 and are not reused; no event is
    // raised here.
    CountingConnection& accept() {
        m_connections.push_back(std::make_unique<CountingConnection>(m_nextHandle++));
        return *m_connections.back();
    }
    // The close event runs while the connection is listed; it leaves the list afterwards.
    void drop(std::size_t index) {
        auto& connection = *m_connections.at(index);
        m_events->serverClientDisconnect(connection);
        connection.m_open = false;
        m_connections.erase(m_connections.begin() + static_cast<std::ptrdiff_t>(index));
    }
    std::size_t size() const { return m_connections.size(); }
    CountingConnection& at(std::size_t index) { return *m_connections.at(index); }

private:
    ServerSocketEvents* m_events = nullptr;
    bool m_active = false;
    int m_nextHandle = 5;
    std::vector<std::unique_ptr<CountingConnection>> m_connections;
};

class CountingClientSocket : public ClientSocket {
public:
    void setEvents(ClientSocketEvents* events) override { m_events = events; }
    bool isActive() const override { return m_active; }
    void open(const std::string&, std::int32_t) override {
        m_active = true;
        m_events->clientConnect();
    }
    void close() override {
        if (!m_active)
            return;
        // Cleared before the event, so a close() called from the handler returns at the check
        // above instead of raising it again.
        m_active = false;
        m_events->clientDisconnect();
    }
    void write(std::string_view bytes) override { m_written += bytes.size(); }

private:
    ClientSocketEvents* m_events = nullptr;
    bool m_active = false;
    std::size_t m_written = 0;
};

class FreePause : public Pause {
public:
    void wait(std::chrono::milliseconds) override {}
};

class SilentNotices : public UserNotices {
public:
    void beep() override {}
    void showErrorReport(const std::string&) override {}
    void showConnectFailure() override {}
};

// Hands out the fuzzer's bytes as small numbers and chunks.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_pos >= m_size; }
    std::uint8_t byte() { return done() ? 0 : m_data[m_pos++]; }
    std::string_view chunk(std::size_t length) {
        // m_pos never passes m_size, so the subtraction cannot wrap: with 10 bytes and m_pos at 7,
        // chunk(5) returns the last 3.
        length = std::min(length, m_size - m_pos);
        std::string_view text(reinterpret_cast<const char*>(m_data + m_pos), length);
        m_pos += length;
        return text;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

inline void require(bool condition) {
    if (!condition)
        std::abort();
}

inline void checkGmIndex(const StationState& state) {
    require(state.gmIndex() >= -1 && state.gmIndex() < state.userList().size());
}

} // namespace tablelink::fuzz
