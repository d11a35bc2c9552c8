#pragma once
// The connection settings dialog: connect mode, server address, port and user name. It only hands
// back what the user chose; opening a connection is the main window's business.

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <optional>

#include "qtnet/text_encoding.h"
#include "ui/beep.h"
#include "ui/focus_leave_watch.h"
#include "ui/number_edit.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tablelink {
class DesignedLayout;
}

namespace tablelink {

class ConnectDialog : public QDialog {
    Q_OBJECT
public:
    // `mainWindow` is the parent, over which the first showing is centred.
    explicit ConnectDialog(QWidget* mainWindow = nullptr, Beep& beep = systemBeep(),
                           char32_t decimalSeparator = NumberEdit::localeDecimalSeparator());

    // Shows the dialog modally; true when it was left with "Connect". Closing the window by its
    // close box leaves the answer of the previous showing.
    bool execute();
    bool connectRequested() const { return m_connectRequested; }

    // The ids of the mode buttons, top to bottom. Unscoped, as the ids are plain numbers.
    enum Mode { Client = 0, Server = 1 };
    Mode mode() const;
    void setMode(Mode mode);
    // Without the blanks at either end.
    QString address() const;
    void setAddress(const QString& address);
    // The port field's whole number; nothing when it holds none or one above 65535, for which
    // "Connect" shows a notice and keeps the dialog open.
    std::optional<std::uint16_t> port() const;
    void setPort(std::uint16_t port);
    void setUserName(const QString& name);
    QString userName() const;
    // The code page of this station's texts on the wire.
    WireCharset encoding() const;
    void setEncoding(WireCharset encoding);
    // Whether a client whose connection ended without its own Disconnect tries again.
    bool reconnect() const;
    void setReconnect(bool reconnect);
    // Whether the connection is encrypted: a server with its certificate of the data folder, a
    // client checking the server's against the fingerprint it remembers.
    bool tls() const;
    void setTls(bool tls);
    // The id of the game system a served table plays; empty for none. Chosen in SERVER mode only.
    QString gameSystem() const;
    // An id no system has chooses none.
    void setGameSystem(const QString& id);
    // Whether a served table also serves the web page, and on which port; SERVER mode only.
    // None when the page is not chosen.
    std::optional<std::uint16_t> webPort() const;
    bool webPage() const;
    void setWebPage(bool on, std::uint16_t port);
    // The table's password a served table asks of those who join; empty for none. SERVER mode only.
    QString tablePassword() const;
    void setTablePassword(const QString& password);
    // Serving: the password that makes a joining station the game master. Joining: the one this
    // station presents when it joins as the game master. Empty for none. The field shows the one
    // of the chosen mode; each mode keeps its own.
    QString gameMasterPassword(Mode mode) const;
    void setGameMasterPassword(Mode mode, const QString& password);
    // CLIENT mode: whether this station presents the game master's password as it joins.
    bool joinAsGameMaster() const;
    void setJoinAsGameMaster(bool on);
    // Whether the passwords are kept for the next run (in a file of their own, never beside the
    // other settings).
    bool rememberPasswords() const;
    void setRememberPasswords(bool on);
    // The warning of a refused port; empty while there is none.
    QString warning() const;

    void setVisible(bool visible) override;

signals:
    // The name field was left for another control of the dialog, or Enter was pressed in it.
    void nameEntered(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void createControls(char32_t decimalSeparator);
    QLabel* addLabel(const QString& caption, int top, int left);
    void addField(QWidget* field, int top);
    QLineEdit* addPasswordField(const char* name, int top);
    void followModeForPasswords();
    void swapGameMasterPasswords();
    void placeOverMainWindow();

    void limitToPortKeys(char32_t& key);
    void tellName();
    void tellNameOnEnter(char32_t key);
    void onConnectClicked();
    void onCancelClicked();

    Beep& m_beep;
    QPointer<QWidget> m_mainWindow;
    DesignedLayout* m_layout = nullptr;
    QGroupBox* m_selectMode = nullptr;
    QButtonGroup* m_modeButtons = nullptr;
    QLineEdit* m_ip = nullptr;
    NumberEdit* m_port = nullptr;
    QLineEdit* m_userName = nullptr;
    QComboBox* m_encoding = nullptr;
    QComboBox* m_gameSystem = nullptr;
    QCheckBox* m_reconnect = nullptr;
    QCheckBox* m_tls = nullptr;
    QLineEdit* m_tablePassword = nullptr;
    QLineEdit* m_gameMasterPassword = nullptr;
    QCheckBox* m_joinAsGameMaster = nullptr;
    QCheckBox* m_rememberPasswords = nullptr;
    // The game master's password of the mode not chosen.
    QString m_otherGameMasterPassword;
    QCheckBox* m_webPage = nullptr;
    NumberEdit* m_webPort = nullptr;
    QLabel* m_warning = nullptr; // "L_Notice"
    QPushButton* m_connect = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_connectRequested = false;
    bool m_placed = false;
    bool m_shownBefore = false;
    QPointer<QWidget> m_lastFocus;
    std::optional<FocusLeaveWatch> m_nameLeaveWatch;
};

} // namespace tablelink
