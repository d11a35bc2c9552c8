#pragma once
// The panel beside the log with this station's characters: which one is current and whether the
// user speaks as it, its chat palette with a filter, and the buttons that add, import (pasted or
// from a file), edit, export and remove characters. One click on a palette line offers it, its
// variables expanded, to the chat entry; a double click or Enter sends it. The characters are kept
// in a CharacterStore; the panel sends nothing itself.

#include <QDockWidget>

#include <memory>
#include <optional>

#include "core/character/character_book.h"
#include "qtnet/character_store.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace tablelink {

class CharacterDock : public QDockWidget {
    Q_OBJECT
public:
    explicit CharacterDock(QWidget* parent);

    // Loads the characters kept in `folder` and keeps every change there.
    void useFolder(const std::string& folder);

    const CharacterBook& book() const { return m_book; }

    // Imports the sheet JSON or plain palette `text` (a plain palette named `plainName`) as the
    // current character; false, with a message box naming what is wrong, when nothing was taken.
    bool importText(const QString& text, const QString& plainName);
    void chooseCharacter(int index);
    void setSpeaking(bool speaking);
    QString exportText() const;

signals:
    // A palette line offered to the chat entry, expanded; and one to send as it is written.
    void lineChosen(const QString& line);
    void lineSent(const QString& line);
    // Who the user speaks as changed, or a character's name.
    void speakerChanged();
    // A notice for the log: a file that could not be read or written.
    void notice(const QString& text);

private:
    void createControls();
    void showCharacters();
    void showPalette();
    void filterPalette(const QString& filter);
    void showImportProblem(const QString& text);
    void paste();
    void openFile();
    void addCharacter();
    void editCharacter();
    void copyExport();
    void removeCharacter();
    // Puts `character` in the book (replacing one of the same name) and the store, current.
    void keep(Character character);
    void lineClicked(QListWidgetItem* item);
    void lineActivated(QListWidgetItem* item);

    CharacterBook m_book;
    std::optional<CharacterStore> m_store;
    QComboBox* m_characters = nullptr;
    QCheckBox* m_speakAs = nullptr;
    QLineEdit* m_filter = nullptr;
    QListWidget* m_palette = nullptr;
};

} // namespace tablelink
