/*
 * Turns alerts into error events on the output; those that pass through tellStandardError() also
 * become plain lines on standard error, unless the output is JSON. A failure to connect and a
 * password request then run the handler set for them, if there is one, after the text has gone
 * out. A password request is never answered here, only explained.
 */
#include "cli/headless_alerts.h"

#include "core/base/error_texts.h"
#include "qtnet/opening_advice.h"

#include <cstdio>
#include <string>

namespace tablelink {

void HeadlessAlerts::showErrorReport(const std::string& text) {
    m_output.error(text);
    tellStandardError(text, nullptr);
}

void HeadlessAlerts::showOpeningFailure(const std::string& text, const OpeningTrouble& trouble) {
    m_output.error(text);
    tellStandardError(text, &trouble);
}

void HeadlessAlerts::showConnectFailure(const OpeningTrouble& trouble) {
    m_output.error(kConnectFailedText);
    tellStandardError(kConnectFailedText, &trouble);
    if (m_onConnectFailure)
        m_onConnectFailure();
}

void HeadlessAlerts::tellStandardError(std::string_view text, const OpeningTrouble* trouble) {
    if (m_output.json())
        return;
    // Without this, a text that begins with line breaks would leave the prefix alone on its line:
    // "\r\nFailed" becomes "tablelink: Failed".
    while (!text.empty() && (text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    std::string lines = "tablelink: " + std::string(text) + '\n';
    if (trouble != nullptr)
        lines += "tablelink: " + openingAdvice(*trouble).toStdString() + '\n';
    // The text and its advice are built first and handed over in one call, which keeps the advice
    // next to its error.
    std::fwrite(lines.data(), 1, lines.size(), stderr);
    std::fflush(stderr);
}

namespace {

// Nobody is there to type a password: the error says which option gives it.
std::string passwordTroubleText(const PasswordRequest& request) {
    // Only Wrong reads the kind, since it has to name one of two options.
    const bool table = request.kind == PasswordKind::Table;
    switch (request.trouble) {
    case PasswordTrouble::Missing:
        return "the table has a password: give it with --password-file FILE";
    case PasswordTrouble::Wrong:
        return table ? "the server refused the password of --password-file"
                     : "the server refused the password of --gm-password-file";
    case PasswordTrouble::TooManyTries:
        return "the server takes no password from this address for " +
               std::to_string(request.retryAfter.count()) + " seconds: too many wrong tries";
    case PasswordTrouble::NotTaken:
        return "the server takes no game master's password (--gm-password-file)";
    }
    return {};
}

} // namespace

void HeadlessAlerts::askForPassword(const PasswordRequest& request) {
    const std::string text = passwordTroubleText(request);
    m_output.error(text);
    tellStandardError(text, nullptr);
    if (m_onPasswordTrouble)
        m_onPasswordTrouble();
}

void HeadlessAlerts::showConnectRefusal(const std::string& why) {
    m_output.error(why);
    if (m_onConnectFailure)
        m_onConnectFailure();
}

} // namespace tablelink
