#pragma once
// Standard input, read from the event loop without blocking it, as lines: split at '\n', a
// trailing '\r' stripped, a last line without '\n' told at the end of input. Works on a pipe,
// a terminal, a regular file and /dev/null.

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

namespace tablelink {

class HeadlessInput : public QObject {
    Q_OBJECT
public:
    explicit HeadlessInput(int fd = 0, QObject* parent = nullptr);

    void start();
    // No further line is told.
    void stop();
    // While paused nothing more is read; the lines already read have all been told.
    void setPaused(bool paused);

signals:
    void lineRead(const QByteArray& line);
    void ended();

private:
    void readSome();
    void endOfInput();
    void tellLines();

    int m_fd;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_pending;
    bool m_stopped = false;
    bool m_paused = false;
};

} // namespace tablelink
