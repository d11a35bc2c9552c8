#pragma once
// The passwords of the openings the connect dialog starts: handed to the station just before each
// one, kept in the file of remembered passwords when the user ticks the box (and that file gone
// when they untick it), and asked for in a prompt when the server wants one this station does not
// have or refuses the one given. A password is never shown, logged or put in a title.

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <optional>
#include <utility>

#include "core/base/password_request.h"
#include "core/base/table_passwords.h"
#include "ui/remembered_passwords.h"

class QWidget;

namespace tablelink {

class ConnectDialog;
class PasswordPrompt;
class Station;

class ConnectionPasswords : public QObject {
    Q_OBJECT
public:
    // The prompts open over `window`, which owns this.
    ConnectionPasswords(Station& station, QWidget* window);
    ~ConnectionPasswords() override;

    // Where the remembered passwords are kept, read at once; without a file nothing is kept
    // between runs.
    void useFile(const QString& path);
    // The dialog whose openings these are; it outlives this.
    void attachDialog(ConnectDialog& dialog);
    // The dialog's password fields as remembered: the served table's, and the game master's of
    // the server the dialog shows. Its tick box ticked when something is remembered.
    void fillDialog();
    // Just before the dialog's opening: the station's passwords. A table password typed in a
    // prompt earlier in this run is given again to the same server.
    void giveStation();
    // Once that opening has begun: the dialog's passwords kept, or everything forgotten when its
    // tick box is not ticked.
    void keepChosen();
    // The station wants a password; the prompt's answer goes back to it.
    void ask(const PasswordRequest& request);
    // The open prompt; none while nothing is asked.
    PasswordPrompt* prompt() const;

signals:
    // The file of remembered passwords at `path` could not be written; they hold until the
    // program ends.
    void notKept(const QString& path);

private:
    using Table = std::pair<QString, quint16>;

    void answer(PasswordKind kind, const QString& password, bool remember);
    // The server the client opened last, as the user typed it.
    QString host() const;
    void saveRemembered();
    void closePrompt();

    Station& m_station;
    QPointer<QWidget> m_window;
    QPointer<ConnectDialog> m_dialog;
    std::optional<RememberedPasswords> m_remembered;
    // What the client was given, for the prompt's answer to complete.
    TablePasswords m_given;
    // Table passwords typed in a prompt in this run, by host (case folded) and port.
    std::map<Table, QString> m_typed;
    QPointer<PasswordPrompt> m_prompt;
};

} // namespace tablelink
