#pragma once
// A station with the real windows over sockets that the test drives by hand: the server side
// accepts connections and delivers bytes on command, the client side connects on command, and
// both record what the station writes.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "core/message.h"
#include "core/station.h"
#include "core/station_error.h"
#include "ui/beep.h"
#include "ui/connect_dialog.h"
#include "ui/game_master_screen.h"
#include "ui/main_window.h"

namespace tablelink::uitest {

class CountingBeep : public Beep {
public:
    void beep() override { ++count; }
    int count = 0;
};

class FakeConnection : public Connection {
public:
    explicit FakeConnection(std::string handle) : m_handle(std::move(handle)) {}
    const std::string& handleText() const override { return m_handle; }
    bool isOpen() const override { return open; }
    void write(std::string_view bytes) override {
        if (open)
            writes.emplace_back(bytes);
    }
    bool open = true;
    std::vector<std::string> writes;

private:
    std::string m_handle;
};

class FakeServerSocket : public ServerSocket {
public:
    void setEvents(ServerSocketEvents* events) override { m_events = events; }
    bool isActive() const override { return m_active; }
    void open(std::int32_t port) override {
        ++opens;
        lastPort = port;
        if (failOpen)
            throw StationError("bind failed");
        m_active = true;
        m_events->serverListen();
    }
    void close() override {
        m_active = false;
        for (auto& c : m_connections)
            c->open = false;
        m_connections.clear();
    }
    std::uint16_t localPort() const override { return 2000; }
    std::vector<Connection*> connections() const override {
        std::vector<Connection*> all;
        for (const auto& c : m_connections)
            all.push_back(c.get());
        return all;
    }
    // A client connects and announces itself.
    FakeConnection& join(const std::string& name) {
        auto& c = *m_connections.emplace_back(
            std::make_shared<FakeConnection>(std::to_string(100 + m_connections.size())));
        deliver(c, command::AddUser, name);
        return c;
    }
    void deliver(FakeConnection& c, std::string_view command, std::string_view argument) {
        m_events->serverClientRead(c, encodeMessage(command, argument));
        m_events->serverReadsHandled();
    }

    int opens = 0;
    std::int32_t lastPort = -1;
    bool failOpen = false;

private:
    ServerSocketEvents* m_events = nullptr;
    bool m_active = false;
    std::vector<std::shared_ptr<FakeConnection>> m_connections;
};

class FakeClientSocket : public ClientSocket {
public:
    void setEvents(ClientSocketEvents* events) override { m_events = events; }
    bool isActive() const override { return m_active; }
    void open(const std::string& address, std::int32_t port) override {
        ++opens;
        lastAddress = address;
        lastPort = port;
        pending = true;
    }
    void close() override {
        pending = false;
        if (!m_active)
            return;
        m_active = false;
        m_events->clientDisconnect();
    }
    void write(std::string_view bytes) override { writes.emplace_back(bytes); }
    // The pending attempt succeeds.
    void connectNow() {
        pending = false;
        m_active = true;
        m_events->clientConnect();
    }
    void deliver(std::string_view command, std::string_view argument) {
        m_events->clientRead(encodeMessage(command, argument));
    }

    int opens = 0;
    bool pending = false;
    std::string lastAddress;
    std::int32_t lastPort = -1;
    std::vector<std::string> writes;

private:
    ClientSocketEvents* m_events = nullptr;
    bool m_active = false;
};

class NoPause : public Pause {
public:
    void wait(std::chrono::milliseconds) override {}
};

class RecordingNotices : public UserNotices {
public:
    void beep() override { ++beeps; }
    void showErrorReport(const std::string& text) override { errors.push_back(text); }
    void showConnectFailure() override { ++connectFailures; }
    int beeps = 0;
    int connectFailures = 0;
    std::vector<std::string> errors;
};

// Lets the event loop run once until it would wait, which is when the update pass runs.
inline void runUntilIdle() {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

struct StationRig {
    FakeServerSocket server;
    FakeClientSocket client;
    NoPause pause;
    RecordingNotices notices;
    CountingBeep beep;
    Station station{server, client, pause, notices};
    std::unique_ptr<MainWindow> main = std::make_unique<MainWindow>(station);
    ConnectDialog* dialog = new ConnectDialog(main.get(), beep);
    std::unique_ptr<GameMasterScreen> screen = std::make_unique<GameMasterScreen>(station);

    StationRig() { main->attachWindows(*dialog, *screen); }
    ~StationRig() {
        screen.reset();
        main.reset();
    }

    // The dialog, a child of the main window, has fields of the same names: controls are looked
    // up in the client area only.
    template <typename W = QWidget> W* control(const char* name) const {
        return main->centralWidget()->findChild<W*>(QString::fromLatin1(name));
    }
    QAction* action(const char* name) const {
        return main->findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    }
    QWidget* toolButton(const char* name) const {
        return main->findChild<QWidget*>(QStringLiteral("ToolBar1"))
            ->findChild<QWidget*>(QString::fromLatin1(name));
    }
    QString panel(int i) const {
        return main->findChild<QLabel*>(QStringLiteral("Panel%1").arg(i))->text();
    }
    QComboBox* gmSelector() const { return control<QComboBox>("C_GM"); }
    // Memo1 as the user sees it once the event loop has run.
    QString chatLog() const {
        runUntilIdle();
        return control<QPlainTextEdit>("Memo1")->toPlainText();
    }

    void serve() { station.openServer(2000); }
    void join() {
        station.openClient("127.0.0.1", 2000);
        client.connectNow();
    }
};

} // namespace tablelink::uitest
