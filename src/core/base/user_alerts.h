#pragma once
// What the station shows its user, in a form each front end chooses: the windowed one as modal
// boxes, the headless one as printed events. Handlers never show anything themselves.

#include "core/base/password_request.h"
#include "core/base/station_error.h"

#include <string>

namespace tablelink {

class UserAlerts {
public:
    virtual ~UserAlerts() = default;
    virtual void beep() = 0;
    // The error report; the text already ends as the user sees it.
    virtual void showErrorReport(const std::string& text) = 0;
    // An opening that failed with an error report: `text` as showErrorReport's, and its cause,
    // which a front end can explain under it.
    virtual void showOpeningFailure(const std::string& text, const OpeningTrouble& /*trouble*/) {
        showErrorReport(text);
    }
    // The modal "エラー" dialog of a failed connection attempt, and its cause.
    virtual void showConnectFailure(const OpeningTrouble& trouble) = 0;
    // An attempt this station ended itself, with the reason; by default as an error report.
    virtual void showConnectRefusal(const std::string& why) { showErrorReport(why); }
    // The server asked for a password this station does not have, or refused it; the log has a
    // notice already. Called inside a handler: a front end asks without blocking, then answers
    // through Station (setClientPasswords and openClient, or proveGameMaster).
    virtual void askForPassword(const PasswordRequest& /*request*/) {}
};

// The one place where a failure that ended a handler reaches the user. True when the handler ran
// to its end.
template <typename F> bool runReported(UserAlerts& alerts, F&& handler) {
    try {
        handler();
        return true;
    } catch (const OpeningError& error) {
        alerts.showOpeningFailure(withFullStop(error.text()), error.trouble());
        return false;
    } catch (const StationError& error) {
        alerts.showErrorReport(withFullStop(error.text()));
        return false;
    }
}

} // namespace tablelink
