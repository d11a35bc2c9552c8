#pragma once
// The windowed front end's alerts: modal message boxes and the desktop's beep. While a box is
// open its own event loop keeps handling socket events.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

#include "core/base/password_request.h"
#include "core/base/user_alerts.h"
#include "ui/beep.h"

namespace tablelink {

class WindowAlerts final : public UserAlerts {
public:
    explicit WindowAlerts(Beep& beep = systemBeep());

    // The window over which the boxes open; none until the main window exists.
    void setParentWindow(QWidget* window) { m_parent = window; }
    // Who opens the prompt when the server wants a password; none asks nothing.
    void setPasswordAsker(std::function<void(const PasswordRequest&)> asker) {
        m_askForPassword = std::move(asker);
    }

    void beep() override;
    void showErrorReport(const std::string& text) override;
    void showOpeningFailure(const std::string& text, const OpeningTrouble& trouble) override;
    void showConnectFailure(const OpeningTrouble& trouble) override;
    void askForPassword(const PasswordRequest& request) override;

private:
    // `advice`, when there is one, under the text.
    void showError(const QString& caption, const std::string& text, const QString& advice = {});

    Beep& m_beep;
    QPointer<QWidget> m_parent;
    std::function<void(const PasswordRequest&)> m_askForPassword;
};

} // namespace tablelink
