#pragma once
// What the windowed station would show in boxes, printed as error events. A beep has no line.

#include "cli/headless_output.h"
#include "core/base/user_alerts.h"

#include <functional>

namespace tablelink {

class HeadlessAlerts : public UserAlerts {
public:
    explicit HeadlessAlerts(HeadlessOutput& output) : m_output(output) {}

    // Runs after the connect-failure dialog's event has been printed.
    void setOnConnectFailure(std::function<void()> handler) {
        m_onConnectFailure = std::move(handler);
    }

    void beep() override {}
    void showErrorReport(const std::string& text) override;
    void showConnectFailure() override;

private:
    HeadlessOutput& m_output;
    std::function<void()> m_onConnectFailure;
};

} // namespace tablelink
