#pragma once
// The station's main window. It mirrors the station state in its views and forwards the user's
// input to the station; the states that follow from others (which actions are usable, the status
// texts, whether the game master screen shows) are derived by the update pass.

#include <QFuture>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "core/state/station_state.h"
#include "core/wire/wire_charset.h"
#include "ui/action_images.h"
#include "ui/attention_title.h"
#include "ui/focus_leave_watch.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QToolBar;

namespace tablelink {

class Beep;
class CharacterDock;
class CharacterPresence;
class ChatLogView;
class ChatTabBar;
class EntryHistory;
class LogMenu;
class GameSystemMenu;
class Station;
class GameMasterScreen;
class ParticipantListView;
class SettingsStore;
class ConnectDialog;
class ConnectionPasswords;
class TextZoom;

class MainWindow : public QMainWindow, private StationObserver {
    Q_OBJECT
public:
    // Outer position and default size as designed; the client area below the menu bar is
    // 688 × 434.
    static constexpr int kLeft = 192;
    static constexpr int kTop = 107;
    static constexpr int kClientWidth = 688;
    static constexpr int kClientHeight = 434;

    explicit MainWindow(Station& station);
    ~MainWindow() override;

    // The connection settings dialog and the game master screen are created after this window.
    void attachWindows(ConnectDialog& dialog, GameMasterScreen& screen);

    // Restores the window's geometry and the dialog's choices from `store`, which outlives the
    // window, and keeps them there: the choices once an opening has succeeded, the geometry when
    // the window closes.
    void useSettings(SettingsStore& store);

    // The pass that runs whenever the event queue runs empty; callable directly as well.
    void runUpdatePass();

    LogMenu& logMenu() { return *m_logMenu; }
    CharacterDock& characterDock() { return *m_characterDock; }
    EntryHistory& entryHistory() { return *m_history; }
    TextZoom& textZoom() { return *m_zoom; }
    // The passwords the dialog's openings give the station, and the prompt when it needs one.
    ConnectionPasswords& passwords() { return *m_passwords; }
    // Where the characters and the chat entry's history are kept, e.g. ~/.local/share/tablelink.
    void useDataFolder(const QString& folder);
    // A line of another that names this station's user or their character rings `beep` too.
    void setMentionSound(bool on) { m_mentionSound = on; }
    void setMentionBeep(Beep& beep) { m_mentionBeep = &beep; }
    // Before an opening: prepares the sockets for TLS or plain TCP as the dialog chose; false
    // when the opening must not go ahead (the chooser has told why).
    void setTlsChooser(std::function<bool(bool serve, bool tls)> chooser) {
        m_chooseTls = std::move(chooser);
    }
    // Shows the whole log again with `style` before each line.
    void setTimeStampStyle(TimeStampStyle style);
    // "ログを保存…" without its dialog. The file is written off the UI thread; the notice in the
    // log tells when it is done or why it failed, and the future then holds whether it was written.
    QFuture<bool> saveLogTo(const QString& path);
    // The log file stopped: `text` in the status bar until the window closes.
    void showLogFileFailure(const std::string& text);
    // The table's web page is served on `port` until the table ends.
    void showWebPage(std::uint16_t port, bool tls);
    // Closes as the close box does, without asking whether to end a table: for SIGTERM, when
    // nobody may be there to answer.
    void closeWithoutAsking();

signals:
    void closed();
    // Before an opening: the code page the connections are to speak.
    void wireEncodingChosen(WireCharset encoding);
    // The user's choice for the web page of the table about to be served (none: no page).
    void webPageChosen(std::optional<std::uint16_t> port);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Handler = void (MainWindow::*)();
    struct ActionHandlers {
        Handler update;
        Handler execute;
    };

    void createActions();
    void createToolBar();
    void createMenu();
    void createLogMenu();
    void createGameSystemMenu();
    void chooseGameSystem(const GameSystem* system);
    void saveLog();
    void logSaved(const QString& path, const std::optional<QString>& failure);
    void createControls();
    void createStatusBar();
    void createTextZoom();
    // The chat entry tall enough for its text, never below the designed row.
    void fitChatEntry();
    QAction* addAction(const char* name, const QString& caption, ActionImage image,
                       ActionHandlers handlers);
    void run(QAction* action, ActionHandlers handlers);
    void setPanelText(int panel, std::string_view text);

    void updateConnectAction();
    void openConnection();
    void updateDisconnectAction();
    void updatePortPanel();
    // False when the user keeps a table with participants open rather than end it.
    bool confirmEndingTable();
    void leave();
    void updatePlayModeAction();
    void toggleGameMasterScreen();
    void showUserList(const UserList& list);
    void showParticipants(const QStringList& rows);
    void sendChatEntryOnEnter(char32_t key);
    // False when it was not sent (the error or the notice says why).
    bool sendTyped(const QString& text);
    void createCharacterDock();
    void sendPaletteLine(const QString& line);
    void speakerChanged();
    // A line called on this station's user.
    void callAttention();
    void announceOwnNameOnEnter(char32_t key);
    void announceOwnName();
    void pickGameMaster(int row);

    void modeChanged(StationMode mode) override;
    void rememberOpening();
    void userListChanged(const UserList& list) override;
    void gmIndexChanged(int index) override;
    void gmRightsChanged(bool rights) override;
    void gmScreenRequestChanged(bool requested) override;
    void chatLineAppended(const LogLine& line) override;
    void chatLogTrimmed(std::size_t keptLines) override;
    void ownUserNameChanged(const std::string& name) override;
    void gmSelectorChanged(bool windowColour, bool enabled) override;
    void tabsChanged(const TableTabs& tabs) override;
    // The log again from the state: the lines the current tab shows, in the chosen time style.
    void refillLog();
    void createTabMenu();
    void createHelpMenu();
    void updateWindowTitle();
    void editTabs();

    Station& m_station;
    SettingsStore* m_settings = nullptr;
    // The opening the dialog last started, kept once its mode begins.
    bool m_openingPending = false;
    std::optional<std::uint16_t> m_webPort;
    bool m_webTls = false;
    bool m_askBeforeEnding = true;
    QPointer<ConnectDialog> m_dialog;
    QPointer<GameMasterScreen> m_screen;

    QAction* m_connect = nullptr;
    QAction* m_disconnect = nullptr;
    QAction* m_playMode = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_connectionMenu = nullptr;
    ChatLogView* m_chatLog = nullptr;
    ChatTabBar* m_chatTabs = nullptr;
    QMenu* m_tabMenu = nullptr;
    QAction* m_whispersToGm = nullptr;
    QSplitter* m_logSplitter = nullptr;
    AttentionTitle* m_attention = nullptr;
    LogMenu* m_logMenu = nullptr;
    GameSystemMenu* m_gameSystemMenu = nullptr;
    QLabel* m_logFileProblem = nullptr;
    ParticipantListView* m_userListView = nullptr;
    bool m_userListDue = false;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_chatEntry = nullptr;
    QComboBox* m_gmSelector = nullptr;
    QLabel* m_panels[3] = {};
    std::optional<FocusLeaveWatch> m_nameLeaveWatch;
    CharacterDock* m_characterDock = nullptr;
    std::unique_ptr<CharacterPresence> m_presence;
    EntryHistory* m_history = nullptr;
    TextZoom* m_zoom = nullptr;
    ConnectionPasswords* m_passwords = nullptr;
    // The palette line last put in the chat entry, which is emptied when that line is sent.
    QString m_offered;
    bool m_mentionSound = false;
    Beep* m_mentionBeep = nullptr;
    std::function<bool(bool serve, bool tls)> m_chooseTls;
};

} // namespace tablelink
