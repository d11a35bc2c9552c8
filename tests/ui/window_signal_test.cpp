// The windowed program ends in order on SIGTERM: no question, status 0, the window's geometry
// kept; Qt's own options on its command line reach Qt.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <signal.h>

#include <chrono>
#include <thread>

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

} // namespace
} // namespace tablelink
