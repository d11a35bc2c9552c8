#pragma once
// What the windowed station would show in boxes, printed as error events. A beep has no line.

#include "cli/headless_output.h"
#include "core/base/user_alerts.h"

#include <functional>
#include <string_view>

namespace tablelink {

class HeadlessAlerts : public UserAlerts {
public:
    explicit HeadlessAlerts(HeadlessOutput& output) : m_output(output) {}

    // Runs after the connect-failure dialog's event has been printed.
    void setOnConnectFailure(std::function<void()> handler) {
        m_onConnectFailure = std::move(handler);
    }

    // Runs after the event of a password the server wants and this station cannot give.
    void setOnPasswordTrouble(std::function<void()> handler) {
        m_onPasswordTrouble = std::move(handler);
    }

    void beep() override {}
    void showErrorReport(const std::string& text) override;
    void showOpeningFailure(const std::string& text, const OpeningTrouble& trouble) override;
    void showConnectFailure(const OpeningTrouble& trouble) override;
    void showConnectRefusal(const std::string& why) override;
    void askForPassword(const PasswordRequest& request) override;

private:
    // Without --json standard error has every error too, for the person at the terminal or in
    // the journal: the text, then the cause and the next step where they are known. A script
    // reading --json has them all as events and relies on standard error staying empty.
    void tellStandardError(std::string_view text, const OpeningTrouble* trouble);

    HeadlessOutput& m_output;
    std::function<void()> m_onConnectFailure;
    std::function<void()> m_onPasswordTrouble;
};

} // namespace tablelink
