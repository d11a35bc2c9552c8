#pragma once
// A timer that moves only when the test says so: advance() runs what falls due, in order, with
// now() at each call's due time, including calls scheduled by the calls it runs.

#include "core/base/timer.h"

#include <algorithm>
#include <map>
#include <utility>

namespace tablelink::fakes {

class ManualTimer : public Timer {
public:
    std::chrono::milliseconds now() const override { return m_now; }

    Id callAfter(std::chrono::milliseconds delay, Callback callback) override {
        const Id id = ++m_lastId;
        const auto due = m_now + std::max(delay, std::chrono::milliseconds{0});
        m_pending.emplace(Key{due, id}, std::move(callback));
        return id;
    }

    void cancel(Id id) override {
        std::erase_if(m_pending, [id](const auto& entry) { return entry.first.id == id; });
    }

    void advance(std::chrono::milliseconds duration) {
        const auto end = m_now + duration;
        while (!m_pending.empty() && m_pending.begin()->first.due <= end) {
            auto entry = m_pending.extract(m_pending.begin());
            m_now = entry.key().due;
            entry.mapped()();
        }
        m_now = end;
    }

    std::size_t pendingCount() const { return m_pending.size(); }

private:
    struct Key {
        std::chrono::milliseconds due;
        Id id;
        auto operator<=>(const Key&) const = default;
    };

    std::chrono::milliseconds m_now{0};
    Id m_lastId = 0;
    std::map<Key, Callback> m_pending;
};

} // namespace tablelink::fakes
