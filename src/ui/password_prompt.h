#pragma once
// Asks for a password the server wants, saying why, without holding up the other windows: the
// log and the socket go on while it is open. It only hands back what the user typed.

#include <QDialog>

#include "core/base/password_request.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tablelink {

class PasswordPrompt : public QDialog {
    Q_OBJECT
public:
    // `table` names the server ("host:port"); `remember` is the tick box's first state.
    PasswordPrompt(QWidget* parent, const PasswordRequest& request, const QString& table,
                   bool remember);

    PasswordKind kind() const { return m_kind; }
    QString reason() const;
    QString password() const;
    bool remember() const;

signals:
    // Join (or Prove) was pressed; the prompt has closed.
    void answered(const QString& password, bool remember);
    // Cancel, Escape or the close box.
    void declined();

protected:
    void done(int result) override;

private:
    PasswordKind m_kind;
    QLabel* m_reason = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_remember = nullptr;
    QPushButton* m_answer = nullptr;
};

} // namespace tablelink
