#pragma once
// The program run once to its end with an argument list and no input, as a user's shell would.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tablelink::test {

struct TablelinkRun {
    bool finished = false; // within the bound; the rest is empty when not
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = -1;
    QString out;
    QString err;
};

inline TablelinkRun runTablelink(const QStringList& arguments) {
    QProcess process;
    QTemporaryDir dataHome; // a log written by a station that serves stays out of the user's
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
    process.setProcessEnvironment(environment);
    process.setProgram(QStringLiteral(TABLELINK_BINARY));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForFinished(30000))
        return {};
    return {true, process.exitStatus(), process.exitCode(),
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace tablelink::test
