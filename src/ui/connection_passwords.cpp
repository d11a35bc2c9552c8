/*
 * Carries passwords between the connect dialog, the station, the prompt and the remembered file.
 * For an opening, giveStation reads the dialog and hands its passwords over, and keepChosen then
 * stores or forgets them. When the station wants a password, ask shows a prompt, and its answered
 * signal runs answer, which either opens the client again or proves the game master. Both
 * giveStation and answer write m_given, so an answer replaces one password and leaves the other as
 * it was given.
 */
#include "ui/connection_passwords.h"

#include "core/station.h"
#include "ui/connect_dialog.h"
#include "ui/password_prompt.h"

namespace tablelink {

namespace {

std::string bytesOf(const QString& password) {
    return password.toStdString();
}

QString textOf(const std::string& password) {
    return QString::fromStdString(password);
}

} // namespace

ConnectionPasswords::ConnectionPasswords(Station& station, QWidget* window)
    : QObject(window), m_station(station), m_window(window) {}

// The prompt opens over m_window and is no child of this object, so it is taken down here by hand.
ConnectionPasswords::~ConnectionPasswords() {
    closePrompt();
}

void ConnectionPasswords::useFile(const QString& path) {
    // A second call discards what was held for the earlier path and builds it anew.
    m_remembered.emplace(path);
}

void ConnectionPasswords::attachDialog(ConnectDialog& dialog) {
    m_dialog = &dialog;
}

void ConnectionPasswords::fillDialog() {
    if (!m_remembered || m_dialog == nullptr)
        return;
    ConnectDialog& dialog = *m_dialog;
    const TablePasswords served = m_remembered->served();
    dialog.setTablePassword(textOf(served.table));
    dialog.setGameMasterPassword(ConnectDialog::Server, textOf(served.gameMaster));
    // Without a port there is no server to look up, and the client's field keeps what it shows.
    if (const auto port = dialog.port())
        dialog.setGameMasterPassword(
            ConnectDialog::Client,
            textOf(m_remembered->joined(dialog.address(), *port).gameMaster));
    dialog.setRememberPasswords(m_remembered->any());
}

void ConnectionPasswords::giveStation() {
    // A prompt still open belongs to an earlier opening; answered later, it would change the
    // m_given built below.
    closePrompt();
    if (m_dialog == nullptr)
        return;
    const ConnectDialog& dialog = *m_dialog;
    if (dialog.mode() == ConnectDialog::Server) {
        m_station.setServerPasswords({bytesOf(dialog.tablePassword()),
                                      bytesOf(dialog.gameMasterPassword(ConnectDialog::Server))});
        return;
    }
    const QString host = dialog.address();
    const quint16 port = dialog.port().value_or(0);
    const auto typed = m_typed.find({host.toCaseFolded(), port});
    // A password typed in a prompt wins over the remembered one, since an answer given without the
    // tick never reaches the file. Folding the host's case lets "Alpha" find what was typed for
    // "alpha".
    m_given.table = typed != m_typed.end()
                        ? bytesOf(typed->second)
                        : (m_remembered ? m_remembered->joined(host, port).table : std::string());
    // Text may still stand in the game master's field when the user joins as a player; it is then
    // not handed over.
    m_given.gameMaster = dialog.joinAsGameMaster()
                             ? bytesOf(dialog.gameMasterPassword(ConnectDialog::Client))
                             : std::string();
    m_station.setClientPasswords(m_given);
}

void ConnectionPasswords::keepChosen() {
    if (!m_remembered || m_dialog == nullptr)
        return;
    const ConnectDialog& dialog = *m_dialog;
    if (!dialog.rememberPasswords()) {
        if (!m_remembered->forgetAll())
            emit notKept(m_remembered->path());
        return;
    }
    if (dialog.mode() == ConnectDialog::Server) {
        m_remembered->setServed({bytesOf(dialog.tablePassword()),
                                 bytesOf(dialog.gameMasterPassword(ConnectDialog::Server))});
    } else if (const auto port = dialog.port()) {
        // Starts from the stored pair so that the table password survives: only the game master's
        // half comes from the dialog here.
        TablePasswords kept = m_remembered->joined(dialog.address(), *port);
        kept.gameMaster = bytesOf(dialog.gameMasterPassword(ConnectDialog::Client));
        m_remembered->setJoined(dialog.address(), *port, kept);
    }
    saveRemembered();
}

void ConnectionPasswords::ask(const PasswordRequest& request) {
    closePrompt();
    const QString table = QStringLiteral("%1:%2").arg(host()).arg(m_station.clientPort());
    const bool remember = m_dialog != nullptr && m_dialog->rememberPasswords();
    auto* prompt = new PasswordPrompt(m_window, request, table, remember);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    // Copied because the lambda runs after this call has returned, when the request may be gone.
    const PasswordKind kind = request.kind;
    // WA_DeleteOnClose deletes later, so prompt() would still return a finished dialog if this did
    // not clear it.
    connect(prompt, &QDialog::finished, this, [this] { m_prompt = nullptr; });
    connect(prompt, &PasswordPrompt::answered, this,
            [this, kind](const QString& password, bool keepIt) { answer(kind, password, keepIt); });
    m_prompt = prompt;
    prompt->show();
}

// A table password answers by joining again, as the connection was closed for the lack of it; a
// game master's password is proved on the connection that stays.
void ConnectionPasswords::answer(PasswordKind kind, const QString& password, bool remember) {
    const QString server = host();
    const quint16 port = m_station.clientPort();
    const std::string given = bytesOf(password);
    if (kind == PasswordKind::Table) {
        // The key must be folded as in giveStation, or the next opening would not find it.
        m_typed[{server.toCaseFolded(), port}] = password;
        m_given.table = given;
    } else {
        m_given.gameMaster = given;
    }
    if (m_remembered) {
        const TablePasswords before = m_remembered->joined(server, port);
        TablePasswords kept = before;
        // One refused and answered without the tick is not kept either.
        (kind == PasswordKind::Table ? kept.table : kept.gameMaster) =
            remember ? given : std::string();
        // The file is written only on a change. With nothing remembered, an answer without the
        // tick leaves kept equal to before and costs no write.
        if (kept != before) {
            m_remembered->setJoined(server, port, kept);
            saveRemembered();
        }
    }
    // Ticks the dialog's box but does not untick it; left unticked, the next keepChosen would
    // forget what was just saved.
    if (remember && m_dialog != nullptr)
        m_dialog->setRememberPasswords(true);
    if (kind == PasswordKind::Table) {
        // Given before openClient, so that the new opening has the password just typed.
        m_station.setClientPasswords(m_given);
        m_station.openClient(m_station.clientAddress(), port);
    } else {
        m_station.proveGameMaster(given);
    }
}

QString ConnectionPasswords::host() const {
    return QString::fromStdString(m_station.clientAddress());
}

void ConnectionPasswords::saveRemembered() {
    if (!m_remembered->save())
        emit notKept(m_remembered->path());
}

PasswordPrompt* ConnectionPasswords::prompt() const {
    return m_prompt.data();
}

void ConnectionPasswords::closePrompt() {
    // Gone without an answer: the request it answered is no longer the station's.
    if (m_prompt != nullptr) {
        // Cut off first, so that a late finished signal cannot clear m_prompt once ask has stored
        // the next prompt there.
        m_prompt->disconnect(this);
        m_prompt->hide();
        // Deferred, as this can run inside one of the prompt's own signals, while its code is
        // still on the stack.
        m_prompt->deleteLater();
    }
    m_prompt = nullptr;
}

} // namespace tablelink
