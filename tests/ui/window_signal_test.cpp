// The windowed program ends in order on SIGTERM: no question, status 0, the window's geometry
// kept, the log of a serving table closed with its footer; Qt's own options on its command line
// reach Qt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <signal.h>

#include <chrono>
#include <thread>

#include "doubles/counting_beep.h"
#include "qtnet/termination_signals.h"
#include "ui/windowed_station.h"

namespace tablelink {
namespace {

// Whether process `pid` has a handler of its own for SIGTERM, as /proc tells.
bool catchesTerm(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1U;
    }
    return false;
}

TEST(WindowedProgram, SigtermClosesTheWindowInOrderAndKeepsItsGeometry) {
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // the option below chooses
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TABLELINK_BINARY),
                  {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                   QStringLiteral("-style=fusion")});
    ASSERT_TRUE(program.waitForStarted(10000));
    // The handler stands once the window is up; a signal before it would end the program at once.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!catchesTerm(program.processId()) && program.state() == QProcess::Running &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(catchesTerm(program.processId())) << program.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    QFile settings(home.filePath(QStringLiteral("config/tablelink/tablelink.conf")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("geometry="));
}

// While it serves, with a participant at the table, which Quit would ask about: the signal
// closes the window without a box, and the log ends with its footer when the station goes, as
// the program's does after its event loop.
TEST(WindowedProgram, SigtermWhileServingClosesWithoutAskingAndTheLogGetsItsFooter) {
    QTemporaryDir logs;
    fakes::CountingBeep beep;
    auto station = std::make_unique<WindowedStation>(beep);
    station->tableLog().setFolder(logs.path().toStdString());
    station->mainWindow().show();
    station->station().openServer(0);
    ASSERT_EQ(station->station().state().mode(), StationMode::Server);
    QTcpSocket alice;
    alice.connectToHost(QHostAddress::LocalHost, station->serverSocket().localPort());
    ASSERT_TRUE(alice.waitForConnected(10000));
    alice.write("AddUser,Alice");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return station->station().state().userList().size() == 2; }, 10000));
    TerminationSignals termination;
    station->closeOn(termination);
    QSignalSpy closed(&station->mainWindow(), &MainWindow::closed);
    // A question would hold the test in its box: it is counted and answered.
    int asked = 0;
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++asked;
            box->done(0);
        }
    });
    boxes.start(20);

    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_TRUE(closed.wait(10000)) << asked << " questions";
    EXPECT_FALSE(station->mainWindow().isVisible());
    EXPECT_EQ(asked, 0);
    station.reset();

    const QStringList files = QDir(logs.path()).entryList({QStringLiteral("*.txt")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile log(QDir(logs.path()).filePath(files[0]));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.back().endsWith(QString::fromUtf8("] ---- ログ終了 ----")))
        << lines.join('\n').toStdString();
}

} // namespace
} // namespace tablelink
