#pragma once
// One connected TCP socket as the station's handlers see it. Both the server's accepted
// connections and the client's connection to the server use it.

#include "core/wire/output_limits.h"
#include "core/wire/sockets.h"
#include "qtnet/listed_connection.h"
#include "qtnet/wire_code_page.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <cstdint>
#include <optional>

namespace tablelink {

class OutputBudget;

class QtConnection : public ListedConnection {
    Q_OBJECT
public:
    // How often a stall is looked at while much is unsent, at most.
    static constexpr int StallCheckMilliseconds = 1000;
    // What one read takes from the system at most.
    static constexpr qint64 MaxReadBytes = 64 * 1024;

    // Takes over a connected socket, as `seat` for the server (kServerSeat for the client's one
    // connection to its server). A peer
    // that has stopped reading by `limits` is cut off: a slow reader that still takes bytes is
    // not, nor is the one message in flight. The station's bytes are UTF-8; `wire` is the code
    // page the peer speaks. A connection given a `budget` reports its unsent bytes to it until
    // it ends; the budget must outlive that.
    explicit QtConnection(QTcpSocket* socket, SeatId seat, QObject* parent = nullptr,
                          OutputLimits limits = OutputLimits{},
                          WireCharset wire = WireCharset::Utf8, OutputBudget* budget = nullptr);
    ~QtConnection() override;

    SeatId seat() const override { return m_seat; }
    // True until its end has been told, so that the end event still sees it open.
    bool isOpen() const override { return m_phase != Phase::Gone; }
    // The whole message is handed to the socket and flushed at once, so that it leaves before
    // any pause that follows; what the system cannot take yet goes out later, in order.
    void write(std::string_view bytes) override;
    std::string peerAddress() const override { return m_peerAddress; }
    WireCharset wireCharset() const override { return m_codePage.encoding(); }
    void close() override;
    void holdReading(std::chrono::milliseconds duration) override;
    void setHeldBytes(std::size_t bytes) override;

    void closeQuietly() override;
    const std::optional<SocketFailure>& failure() const override { return m_failure; }
    qint64 unsentBytes() const { return m_socket->bytesToWrite(); }

    // For the budget: what it was last told, since when the peer has taken nothing while bytes
    // waited, and the cut it makes.
    std::size_t reportedUnsent() const { return m_reportedUnsent; }
    const QElapsedTimer& lastProgress() const { return m_lastProgress; }
    void cutOffForBudget();

private:
    enum class Phase { Open, Ending, Gone };

    std::size_t sendDirectly(std::string_view bytes);
    void readWaiting();
    void catchUp();
    void socketError(QAbstractSocket::SocketError error);
    void finish(std::optional<SocketFailure> failure);
    void checkReader(qint64 newestMessage);
    void checkStall();
    std::uint64_t deliveredBytes() const;
    void cutOff();
    void reportUnsent();
    void leaveBudget();
    void tellEnd();
    void tellEndLater();
    void detach();

    // What a write that the system takes whole reads comes first, together: a line to every
    // connection touches little of each, which counts once the caches have gone cold.
    QTcpSocket* m_socket;
    // Over TLS every byte goes through the socket's encryption, never straight to the system.
    bool m_plain;
    // The system's socket, fixed from the start: a write to it need not ask Qt's layers for it.
    int m_fd;
    // Whether Qt's buffer may hold bytes not yet handed to the system: only our writes fill it,
    // and each of them and each report of progress looks again.
    bool m_qtHolds = false;
    Phase m_phase = Phase::Open;
    int m_writing = 0;
    WireCodePage m_codePage;
    // Bytes handed to the system, and of those the ones the peer had taken at the last look.
    // Qt tells of room in the system's buffer only once much of it is free, so progress is read
    // from the system's own count of what the peer has not acknowledged yet.
    std::uint64_t m_handedBytes = 0;
    std::size_t m_reportedUnsent = 0;
    // What the server holds for it behind a pause, counted in what it reports.
    std::size_t m_heldBytes = 0;

    SeatId m_seat;
    std::string m_peerAddress;
    std::optional<SocketFailure> m_failure;
    OutputLimits m_limits;
    std::uint64_t m_deliveredAtCheck = 0;
    // Since the unsent bytes rose above the stall limit or the peer last took some.
    QElapsedTimer m_sinceProgress;
    QTimer m_stallCheck;
    OutputBudget* m_budget;
    QElapsedTimer m_lastProgress;
    QTimer m_readHold;
};

} // namespace tablelink
