/*
 * Alerts append short labels to `shown` in call order, and those that carry details also keep them
 * in a list of their own. The two counts are taken afterwards from `shown`, by exact label.
 */
#pragma once
// Alerts that record what the station would show its user.

#include "core/base/user_alerts.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tablelink::fakes {

class RecordingAlerts : public UserAlerts {
public:
    void beep() override { shown.push_back("beep"); }
    void showErrorReport(const std::string& text) override {
        errors.push_back(text);
        shown.push_back("report " + text);
    }
    void showConnectFailure(const OpeningTrouble& trouble) override {
        troubles.push_back(trouble);
        shown.push_back("connect failure");
    }
    // Reuses showErrorReport(), so the failure lands in `errors` and appears in `shown` as "report
    // <text>"; connectFailures() does not count it.
    void showOpeningFailure(const std::string& text, const OpeningTrouble& trouble) override {
        troubles.push_back(trouble);
        showErrorReport(text);
    }

    void askForPassword(const PasswordRequest& request) override {
        passwordRequests.push_back(request);
        shown.push_back("password");
    }

    // Whole entries are compared: a report with the text "beep" is held as "report beep" and is
    // not counted.
    int beeps() const { return static_cast<int>(std::ranges::count(shown, "beep")); }
    int connectFailures() const {
        return static_cast<int>(std::ranges::count(shown, "connect failure"));
    }

    std::vector<std::string> errors;      // the error reports
    std::vector<std::string> shown;       // everything, in order
    std::vector<OpeningTrouble> troubles; // the causes of the failed openings
    std::vector<PasswordRequest> passwordRequests;
};

} // namespace tablelink::fakes
