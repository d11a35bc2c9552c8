/*
 * Builds a non-modal dialog whose text and enabled widgets depend on the request's trouble, and
 * reports its end through one of two signals. The buttons lead through accept() or reject() into
 * done(), which closes the dialog before it emits answered with the typed text, or declined. If
 * the server imposed a wait, the answer button starts disabled and a timer enables it later.
 */
#include "ui/password_prompt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>

#include "ui/window_look.h"

namespace tablelink {

namespace {

QString reasonFor(const PasswordRequest& request, const QString& table) {
    const bool gm = request.kind == PasswordKind::GameMaster;
    switch (request.trouble) {
    case PasswordTrouble::Missing:
        return gm ? PasswordPrompt::tr("The table at %1 asks for the game master's password.")
                        .arg(table)
                  : PasswordPrompt::tr("The table at %1 is protected by a password.").arg(table);
    case PasswordTrouble::Wrong:
        return gm ? PasswordPrompt::tr("The server refused the game master's password. You "
                                       "take part as a player until it takes the right one.")
                  : PasswordPrompt::tr("The server at %1 refused the password.").arg(table);
    case PasswordTrouble::TooManyTries:
        // %n takes the count passed last, which also picks the plural form in a loaded
        // translation.
        return PasswordPrompt::tr(
            "Too many tries from this address. The server takes the next one in %n "
            "second(s).",
            nullptr, static_cast<int>(request.retryAfter.count()));
    case PasswordTrouble::NotTaken:
        return PasswordPrompt::tr("This server takes no game master's password; you take part "
                                  "as a player.");
    }
    // Reached only by a trouble value without a case above; as the switch has no default,
    // compilers can warn of an enumerator left out.
    return {};
}

} // namespace

PasswordPrompt::PasswordPrompt(QWidget* parent, const PasswordRequest& request,
                               const QString& table, bool remember)
    : QDialog(parent), m_kind(request.kind) {
    setObjectName(QStringLiteral("PasswordPrompt"));
    const bool gm = m_kind == PasswordKind::GameMaster;
    setWindowTitle(gm ? tr("Game master's password") : tr("Table password"));
    // Counts only when the prompt is opened with show(): exec() and open() make a dialog modal
    // whatever is set here.
    setModal(false);
    applyWindowLook(*this);

    m_reason = new QLabel(reasonFor(request, table), this);
    m_reason->setObjectName(QStringLiteral("L_Reason"));
    m_reason->setWordWrap(true);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("E_Pass"));
    m_password->setEchoMode(QLineEdit::Password);
    m_remember = new QCheckBox(tr("Remember passwords"), this);
    m_remember->setObjectName(QStringLiteral("X_Remember"));
    m_remember->setChecked(remember);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_answer = buttons->addButton(gm ? tr("Prove") : tr("Join"), QDialogButtonBox::AcceptRole);
    m_answer->setObjectName(QStringLiteral("B_Answer"));
    // Return in the password field presses the default button, and does nothing while that button
    // is disabled.
    m_answer->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("B_Cnsl"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PasswordPrompt::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PasswordPrompt::reject);

    auto* form = new QFormLayout(this);
    form->addRow(m_reason);
    form->addRow(gm ? tr("GM password") : tr("Password"), m_password);
    form->addRow(m_remember);
    form->addRow(buttons);
    setFixedWidth(320);

    // The server would refuse a try before the wait is over, and count it.
    if (request.trouble == PasswordTrouble::TooManyTries && request.retryAfter.count() > 0) {
        m_answer->setEnabled(false);
        // The button is the timer's context object: if the prompt is destroyed during the wait,
        // the lambda, which uses this, is never called. A wait of 30 seconds becomes 30000 ms; the
        // reason text keeps its first number meanwhile.
        QTimer::singleShot(
            std::chrono::duration_cast<std::chrono::milliseconds>(request.retryAfter), m_answer,
            [this] { m_answer->setEnabled(true); });
    }
    // Nothing to answer: the prompt only says so.
    if (request.trouble == PasswordTrouble::NotTaken) {
        // Cancel, Escape and the close box still work, and each ends in declined().
        m_password->setEnabled(false);
        m_remember->setEnabled(false);
        m_answer->setEnabled(false);
    }
}

QString PasswordPrompt::reason() const {
    return m_reason->text();
}

QString PasswordPrompt::password() const {
    return m_password->text();
}

bool PasswordPrompt::remember() const {
    return m_remember->isChecked();
}

// accept() and reject() both come here, so this one override covers every way of closing. The base
// call goes first: it hides the dialog and emits QDialog's own signals, so receivers of answered
// or declined find the prompt closed. A result other than Accepted counts as declined.
void PasswordPrompt::done(int result) {
    QDialog::done(result);
    if (result == Accepted)
        emit answered(m_password->text(), m_remember->isChecked());
    else
        emit declined();
}

} // namespace tablelink
