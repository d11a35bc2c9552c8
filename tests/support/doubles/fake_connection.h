#pragma once
// One accepted connection that records what the station writes to it.

#include "core/sockets.h"
#include "doubles/timeline.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tablelink::fakes {

class FakeConnection : public Connection {
public:
    explicit FakeConnection(std::string handle, Timeline* timeline = nullptr)
        : m_handle(std::move(handle)), m_timeline(timeline) {}

    const std::string& handleText() const override { return m_handle; }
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
        Timeline::add(m_timeline, m_handle + " <- " + std::string(bytes));
    }

    const std::vector<std::string>& writes() const { return m_writes; }
    void setOpen(bool open) { m_open = open; }
    void failNextWrite(std::function<void(FakeConnection&)> fail) { m_failWrite = std::move(fail); }

private:
    std::string m_handle;
    Timeline* m_timeline;
    bool m_open = true;
    std::vector<std::string> m_writes;
    std::function<void(FakeConnection&)> m_failWrite;
};

} // namespace tablelink::fakes
