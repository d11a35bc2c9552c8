// The error report and the connect failure as modal message boxes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>

#include "core/base/error_texts.h"
#include "station_rig.h"
#include "ui/window_alerts.h"

namespace tablelink {
namespace {

using uitest::CountingBeep;
using uitest::FakeClientSocket;
using uitest::FakeServerSocket;

// Opens the real message boxes of WindowAlerts and checks their content, button and beeps. A modal
// box holds its caller until it is closed, so a BoxReader has to be made before the call that
// opens one. Its timer fires inside the box's loop, copies what the box shows into this struct and
// presses OK, and the test then checks the copy.
struct SeenBox {
    bool modal = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
    QString advice;
    int buttons = 0;
    bool ok = false;
};

// Reads the box that is open from inside its own loop, then presses its OK button.
class BoxReader {
public:
    BoxReader() {
        // A zero-interval timer would otherwise fire again on every pass of the loop.
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // With no box open the copy keeps its defaults, and the test's checks on icon and
            // button then fail.
            if (box == nullptr)
                return;
            seen.modal = box->isModal();
            seen.icon = box->icon();
            seen.caption = box->windowTitle();
            seen.text = box->text();
            seen.advice = box->informativeText();
            seen.buttons = static_cast<int>(box->buttons().size());
            seen.ok = box->button(QMessageBox::Ok) != nullptr;
            // Closes the box, which lets the call that opened it return to the test.
            box->button(QMessageBox::Ok)->click();
        });
        // The timer only fires once an event loop runs, and the first to run after this is the
        // box's own.
        m_timer.start(0);
    }
    SeenBox seen;

private:
    QTimer m_timer;
};

TEST(WindowAlerts, ErrorReportIsAnErrorBoxCaptionedWithTheApplicationsTitle) {
    CountingBeep beep;
    WindowAlerts alerts(beep);
    BoxReader reader;
    const std::string text = withFullStop(indexOutOfRangeText(5));
    alerts.showErrorReport(text);
    EXPECT_TRUE(reader.seen.modal);
    EXPECT_EQ(reader.seen.icon, QMessageBox::Critical);
    EXPECT_EQ(reader.seen.caption, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(reader.seen.text, QString::fromStdString(text));
    EXPECT_EQ(reader.seen.buttons, 1);
    EXPECT_TRUE(reader.seen.ok);
    // The error report stays silent, whereas a failed connection beeps once.
    EXPECT_EQ(beep.count, 0);
}

TEST(WindowAlerts, AFailedAttemptBeepsOnceAndShowsTheJapaneseBox) {
    CountingBeep beep;
    WindowAlerts alerts(beep);
    FakeServerSocket server;
    FakeClientSocket client;
    fakes::ManualTimer timer;
    Station station(server, client, timer, alerts);
    // Gives the station an address and port, which the advice under the failure text names again.
    station.openClient("127.0.0.1", 1);

    BoxReader reader;
    // Reports the refusal by hand, so no real network takes part.
    station.clientConnectFailed(OpeningTrouble::Cause::Refused);
    EXPECT_EQ(beep.count, 1);
    EXPECT_EQ(reader.seen.icon, QMessageBox::Critical);
    EXPECT_EQ(reader.seen.caption, "エラー");
    // The text's leading carriage return is the box's empty first line.
    EXPECT_EQ(reader.seen.text, "\n接続できませんでした。");
    // Under it, the address and port and what stands behind a refusal.
    EXPECT_TRUE(reader.seen.advice.startsWith("127.0.0.1 answered, but nothing listens on port 1"))
        << reader.seen.advice.toStdString();
    EXPECT_EQ(reader.seen.buttons, 1);
    EXPECT_EQ(station.state().mode(), StationMode::None);
}

} // namespace
} // namespace tablelink
