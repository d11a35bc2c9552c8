#include "ui/character_dock.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "core/character/character_json.h"
#include "core/character/chat_palette.h"
#include "qtnet/character_file.h"
#include "qtnet/display_text.h"
#include "ui/character_editor.h"

namespace tablelink {

namespace {

QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

std::string utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

CharacterDock::CharacterDock(QWidget* parent) : QDockWidget(tr("Character"), parent) {
    setObjectName(QStringLiteral("CharacterDock"));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                QDockWidget::DockWidgetClosable);
    createControls();
    showCharacters();
}

void CharacterDock::createControls() {
    auto* inside = new QWidget(this);
    m_characters = new QComboBox(inside);
    m_characters->setObjectName(QStringLiteral("CharacterList"));
    m_characters->setAccessibleName(tr("Character"));
    m_characters->setPlaceholderText(tr("(no character)"));
    m_speakAs = new QCheckBox(tr("Speak as this character"), inside);
    m_speakAs->setObjectName(QStringLiteral("SpeakAs"));
    m_speakAs->setChecked(m_book.speaking() || m_book.current() == nullptr);
    m_filter = new QLineEdit(inside);
    m_filter->setObjectName(QStringLiteral("PaletteFilter"));
    m_filter->setAccessibleName(tr("Filter the chat palette"));
    m_filter->setPlaceholderText(tr("Filter"));
    m_filter->setClearButtonEnabled(true);
    m_palette = new QListWidget(inside);
    m_palette->setObjectName(QStringLiteral("PaletteList"));
    m_palette->setAccessibleName(tr("Chat palette"));
    m_palette->setToolTip(tr("Click: into the chat entry; double-click or Enter: send"));

    auto* grid = new QGridLayout(inside);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->addWidget(m_characters, 0, 0, 1, 3);
    grid->addWidget(m_speakAs, 1, 0, 1, 3);
    QPushButton* const buttons[] = {
        button(tr("New"), "NewCharacter", inside),
        button(tr("Paste"), "PasteCharacter", inside),
        button(tr("Open…"), "OpenCharacter", inside),
        button(tr("Edit…"), "EditCharacter", inside),
        button(tr("Export"), "ExportCharacter", inside),
        button(tr("Remove"), "RemoveCharacter", inside),
    };
    for (int i = 0; i < 6; ++i)
        grid->addWidget(buttons[i], 2 + i / 3, i % 3);
    grid->addWidget(m_filter, 4, 0, 1, 3);
    grid->addWidget(m_palette, 5, 0, 1, 3);
    grid->setRowStretch(5, 1);
    setWidget(inside);

    connect(buttons[0], &QPushButton::clicked, this, &CharacterDock::addCharacter);
    connect(buttons[1], &QPushButton::clicked, this, &CharacterDock::paste);
    connect(buttons[2], &QPushButton::clicked, this, &CharacterDock::openFile);
    connect(buttons[3], &QPushButton::clicked, this, &CharacterDock::editCharacter);
    connect(buttons[4], &QPushButton::clicked, this, &CharacterDock::copyExport);
    connect(buttons[5], &QPushButton::clicked, this, &CharacterDock::removeCharacter);
    connect(m_characters, &QComboBox::activated, this, &CharacterDock::chooseCharacter);
    connect(m_speakAs, &QCheckBox::toggled, this, &CharacterDock::setSpeaking);
    connect(m_filter, &QLineEdit::textChanged, this, &CharacterDock::filterPalette);
    connect(m_palette, &QListWidget::itemClicked, this, &CharacterDock::lineClicked);
    connect(m_palette, &QListWidget::itemActivated, this, &CharacterDock::lineActivated);
}

void CharacterDock::useFolder(const std::string& folder) {
    m_store.emplace(folder);
    CharacterStore::Loaded loaded = m_store->load();
    CharacterBook book;
    for (Character& character : loaded.characters)
        book.put(std::move(character));
    book.setCurrent(book.characters().empty() ? -1 : 0);
    book.setSpeaking(m_speakAs->isChecked());
    m_book = std::move(book);
    for (const std::string& problem : loaded.problems)
        emit notice(QStringLiteral("キャラクターを読めません: ") + displayText(problem));
    showCharacters();
    emit speakerChanged();
}

bool CharacterDock::importText(const QString& text, const QString& plainName) {
    const CharacterImport imported = importCharacter(utf8(text), utf8(plainName));
    if (!imported.character) {
        showImportProblem(displayText(imported.error));
        return false;
    }
    keep(*imported.character);
    return true;
}

void CharacterDock::showImportProblem(const QString& text) {
    QMessageBox box(QMessageBox::Warning, tr("Loading a character"),
                    tr("Could not load it: %1").arg(text), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("CharacterImportBox"));
    box.exec();
}

void CharacterDock::paste() {
    const QString text = QApplication::clipboard()->text();
    QString name;
    if (!opensJsonObject(stationText(text))) {
        bool ok = false;
        name = QInputDialog::getText(this, tr("Pasting a chat palette"), tr("The character's name"),
                                     QLineEdit::Normal, QString(), &ok);
        if (!ok)
            return;
    }
    importText(text, name);
}

void CharacterDock::openFile() {
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open a character"), QString(), tr("Characters (*.json *.txt);;All files (*)"));
    if (path.isEmpty())
        return;
    CharacterFile read = readCharacterFile(path);
    switch (read.problem) {
    case CharacterFile::Problem::None:
        keep(std::move(*read.character));
        return;
    case CharacterFile::Problem::TooLarge:
        showImportProblem(tr("%1: too large").arg(path));
        return;
    case CharacterFile::Problem::Unreadable:
        showImportProblem(path + QStringLiteral(": ") + displayText(read.why));
        return;
    case CharacterFile::Problem::NotACharacter:
        showImportProblem(displayText(read.why));
        return;
    }
}

void CharacterDock::addCharacter() {
    CharacterEditor editor(Character{}, this);
    if (editor.exec() == QDialog::Accepted)
        keep(editor.character());
}

// A new name is a new file: the old one goes.
void CharacterDock::editCharacter() {
    const Character* current = m_book.current();
    if (current == nullptr)
        return;
    const std::string before = current->name;
    CharacterEditor editor(*current, this);
    if (editor.exec() != QDialog::Accepted)
        return;
    Character edited = editor.character();
    if (edited.name != before) {
        m_book.remove(m_book.indexOf(before));
        if (m_store) {
            if (const auto failure = m_store->remove(before))
                emit notice(QStringLiteral("キャラクターを削除できません: ") +
                            displayText(*failure));
        }
    }
    keep(std::move(edited));
}

QString CharacterDock::exportText() const {
    const Character* current = m_book.current();
    return current == nullptr ? QString() : QString::fromStdString(exportCharacter(*current));
}

void CharacterDock::copyExport() {
    if (m_book.current() != nullptr)
        QApplication::clipboard()->setText(exportText());
}

void CharacterDock::removeCharacter() {
    const Character* current = m_book.current();
    if (current == nullptr)
        return;
    const std::string name = current->name;
    QMessageBox box(QMessageBox::Question, tr("Removing a character"),
                    tr("Remove %1?").arg(displayText(name)), QMessageBox::Yes | QMessageBox::No,
                    this);
    box.setObjectName(QStringLiteral("RemoveCharacterBox"));
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return;
    m_book.remove(m_book.currentIndex());
    if (m_store) {
        if (const auto failure = m_store->remove(name))
            emit notice(QStringLiteral("キャラクターを削除できません: ") + displayText(*failure));
    }
    m_book.setCurrent(m_book.characters().empty() ? -1 : 0);
    showCharacters();
    emit speakerChanged();
}

void CharacterDock::keep(Character character) {
    if (m_store) {
        if (const auto failure = m_store->save(character))
            emit notice(QStringLiteral("キャラクターを保存できません: ") + displayText(*failure));
    }
    m_book.setCurrent(m_book.put(std::move(character)));
    m_book.setSpeaking(m_speakAs->isChecked());
    showCharacters();
    emit speakerChanged();
}

void CharacterDock::chooseCharacter(int index) {
    m_book.setCurrent(index);
    showCharacters();
    emit speakerChanged();
}

void CharacterDock::setSpeaking(bool speaking) {
    m_book.setSpeaking(speaking);
    if (m_speakAs->isChecked() != speaking)
        m_speakAs->setChecked(speaking);
    emit speakerChanged();
}

void CharacterDock::showCharacters() {
    const QSignalBlocker blocker(m_characters);
    m_characters->clear();
    for (const Character& character : m_book.characters())
        m_characters->addItem(displayText(character.name));
    m_characters->setCurrentIndex(m_book.currentIndex());
    for (QPushButton* b : findChildren<QPushButton*>()) {
        if (b->objectName() != QLatin1String("NewCharacter") &&
            b->objectName() != QLatin1String("PasteCharacter") &&
            b->objectName() != QLatin1String("OpenCharacter"))
            b->setEnabled(m_book.current() != nullptr);
    }
    showPalette();
}

void CharacterDock::showPalette() {
    m_palette->clear();
    if (const Character* current = m_book.current()) {
        for (const std::string& line : paletteLines(current->palette))
            m_palette->addItem(displayText(line));
    }
    filterPalette(m_filter->text());
}

void CharacterDock::filterPalette(const QString& filter) {
    for (int row = 0; row < m_palette->count(); ++row) {
        QListWidgetItem* item = m_palette->item(row);
        item->setHidden(!filter.isEmpty() && !item->text().contains(filter, Qt::CaseInsensitive));
    }
}

void CharacterDock::lineClicked(QListWidgetItem* item) {
    emit lineChosen(displayText(m_book.expand(stationText(item->text())).text));
}

void CharacterDock::lineActivated(QListWidgetItem* item) {
    emit lineSent(item->text());
}

} // namespace tablelink
