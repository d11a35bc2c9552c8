#include "ui/window_alerts.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "core/base/error_texts.h"
#include "qtnet/display_text.h"

namespace tablelink {

namespace {

// The station breaks a message's lines with a lone carriage return; a Qt label breaks them only
// at a line feed.
QString boxText(const std::string& text) {
    QString shown = displayText(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

} // namespace

WindowAlerts::WindowAlerts(Beep& beep) : m_beep(beep) {}

void WindowAlerts::beep() {
    m_beep.beep();
}

void WindowAlerts::showErrorReport(const std::string& text) {
    showError(QGuiApplication::applicationDisplayName(), text);
}

void WindowAlerts::showConnectFailure() {
    showError(displayText(kConnectFailedCaption), std::string(kConnectFailedText));
}

void WindowAlerts::showError(const QString& caption, const std::string& text) {
    QMessageBox box(QMessageBox::Critical, caption, boxText(text), QMessageBox::Ok, m_parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}

} // namespace tablelink
