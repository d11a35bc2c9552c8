#pragma once
// A connection's socket layer as a PacedOutput sees it: it records every write with the time it
// came.

#include "core/base/timer.h"
#include "core/wire/output_channel.h"

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tablelink::fakes {

class RecordingChannel : public OutputChannel {
public:
    struct Write {
        std::chrono::milliseconds at;
        std::string bytes;
        bool operator==(const Write&) const = default;
        friend void PrintTo(const Write& w, std::ostream* os) {
            *os << w.at.count() << "ms \"" << w.bytes.substr(0, 80) << '"';
        }
    };

    explicit RecordingChannel(const Timer& timer) : m_timer(timer) {}

    void write(std::string_view bytes) override {
        m_writes.push_back({m_timer.now(), std::string(bytes)});
        if (m_onWrite)
            m_onWrite();
    }

    void heldBytesChanged(std::size_t heldBytes) override { m_held = heldBytes; }
    // What the output last said it holds behind a pause.
    std::size_t heldBytes() const { return m_held; }

    const std::vector<Write>& writes() const { return m_writes; }
    std::string allBytes() const {
        std::string all;
        for (const Write& w : m_writes)
            all += w.bytes;
        return all;
    }
    // Runs inside every write, as a failure handled by the socket layer at once would.
    void onWrite(std::function<void()> action) { m_onWrite = std::move(action); }

private:
    const Timer& m_timer;
    std::vector<Write> m_writes;
    std::function<void()> m_onWrite;
    std::size_t m_held = 0;
};

} // namespace tablelink::fakes
