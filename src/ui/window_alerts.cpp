#include "ui/window_alerts.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "core/base/error_texts.h"
#include "qtnet/display_text.h"
#include "qtnet/opening_advice.h"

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

void WindowAlerts::showOpeningFailure(const std::string& text, const OpeningTrouble& trouble) {
    showError(QGuiApplication::applicationDisplayName(), text, openingAdvice(trouble));
}

void WindowAlerts::showConnectFailure(const OpeningTrouble& trouble) {
    showError(displayText(kConnectFailedCaption), std::string(kConnectFailedText),
              openingAdvice(trouble));
}

void WindowAlerts::askForPassword(const PasswordRequest& request) {
    if (m_askForPassword)
        m_askForPassword(request);
}

// The error's own text stays the box's text, as those who read it expect; the advice is the
// box's informative text, under it.
void WindowAlerts::showError(const QString& caption, const std::string& text,
                             const QString& advice) {
    QMessageBox box(QMessageBox::Critical, caption, boxText(text), QMessageBox::Ok, m_parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setInformativeText(advice);
    box.exec();
}

} // namespace tablelink
