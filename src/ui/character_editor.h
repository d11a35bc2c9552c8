#pragma once
// The dialog that edits one character: its name, its chat palette, and its parameters and status
// values as "LABEL=VALUE" and "LABEL=VALUE/MAX" lines. It hands back the character; it stores
// nothing.

#include <QDialog>

#include "core/character/character.h"

class QLineEdit;
class QPlainTextEdit;

namespace tablelink {

class CharacterEditor : public QDialog {
    Q_OBJECT
public:
    CharacterEditor(const Character& character, QWidget* parent);

    // What the fields say; valid once the dialog was accepted.
    Character character() const;

    void accept() override;

private:
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_palette = nullptr;
    QPlainTextEdit* m_params = nullptr;
    QPlainTextEdit* m_status = nullptr;
    std::string m_colour;
};

} // namespace tablelink
