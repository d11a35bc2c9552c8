#pragma once
// The windowed front end's alerts: modal message boxes and the desktop's beep. While a box is
// open its own event loop keeps handling socket events.

#include <QPointer>
#include <QWidget>

#include "core/base/user_alerts.h"
#include "ui/beep.h"

namespace tablelink {

class WindowAlerts final : public UserAlerts {
public:
    explicit WindowAlerts(Beep& beep = systemBeep());

    // The window over which the boxes open; none until the main window exists.
    void setParentWindow(QWidget* window) { m_parent = window; }

    void beep() override;
    void showErrorReport(const std::string& text) override;
    void showOpeningFailure(const std::string& text, const OpeningTrouble& trouble) override;
    void showConnectFailure(const OpeningTrouble& trouble) override;

private:
    // `advice`, when there is one, under the text.
    void showError(const QString& caption, const std::string& text, const QString& advice = {});

    Beep& m_beep;
    QPointer<QWidget> m_parent;
};

} // namespace tablelink
