#include "cli/headless_alerts.h"

#include "core/base/error_texts.h"

namespace tablelink {

void HeadlessAlerts::showErrorReport(const std::string& text) {
    m_output.error(text);
}

void HeadlessAlerts::showConnectFailure() {
    m_output.error(kConnectFailedText);
    if (m_onConnectFailure)
        m_onConnectFailure();
}

} // namespace tablelink
