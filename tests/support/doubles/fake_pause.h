#pragma once
// A pause that returns at once and records how long it was asked to wait.

#include "core/base/pause.h"
#include "doubles/timeline.h"

#include <chrono>
#include <string>
#include <vector>

namespace tablelink::fakes {

class FakePause : public Pause {
public:
    FakePause() = default;
    explicit FakePause(Timeline& timeline) : m_timeline(&timeline) {}
    void wait(std::chrono::milliseconds duration) override {
        m_waits.push_back(duration);
        Timeline::add(m_timeline, "pause " + std::to_string(duration.count()));
    }
    const std::vector<std::chrono::milliseconds>& waits() const { return m_waits; }

private:
    Timeline* m_timeline = nullptr;
    std::vector<std::chrono::milliseconds> m_waits;
};

} // namespace tablelink::fakes
