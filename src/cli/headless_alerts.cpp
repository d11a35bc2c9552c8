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
    while (!text.empty() && (text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    std::string lines = "tablelink: " + std::string(text) + '\n';
    if (trouble != nullptr)
        lines += "tablelink: " + openingAdvice(*trouble).toStdString() + '\n';
    std::fwrite(lines.data(), 1, lines.size(), stderr);
    std::fflush(stderr);
}

void HeadlessAlerts::showConnectRefusal(const std::string& why) {
    m_output.error(why);
    if (m_onConnectFailure)
        m_onConnectFailure();
}

} // namespace tablelink
