#pragma once
// Standard input, read from the event loop without blocking it, as lines: split at '\n', a
// trailing '\r' stripped, a last line without '\n' told at the end of input. Works on a pipe,
// a terminal, a regular file and /dev/null. A line longer than kMaxInputLineBytes is dropped
// whole, so that input without line feeds cannot grow without bound.

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

#include <cstddef>

namespace tablelink {

// A chat line longer than this would not fit the longest message a station accepts: 64 KiB on
// the wire, which half-width kana on a Shift-JIS wire triple in UTF-8.
inline constexpr std::size_t kMaxInputLineBytes = 3 * 64 * 1024;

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
    // A line was longer than kMaxInputLineBytes and is not told.
    void lineDropped();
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
    bool m_dropping = false; // inside a line that is too long, until its line feed
};

} // namespace tablelink
