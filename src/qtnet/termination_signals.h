#pragma once
// SIGTERM and SIGINT as a Qt signal: the handler only writes the signal's number into a pipe,
// and the event loop reads it, so that the station ends in order (the log closed with its
// footer, the connections closed) instead of the process dying where it stood.

#include <QObject>
#include <QSocketNotifier>

namespace tablelink {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // One at a time: the handlers are process-wide. Restores the previous handlers when
    // destroyed.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tablelink
