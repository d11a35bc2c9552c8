#include "ui/character_editor.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>

#include "core/character/character_name.h"
#include "qtnet/display_text.h"

namespace tablelink {

namespace {

QString valuesText(const std::vector<CharacterValue>& values) {
    QStringList lines;
    for (const CharacterValue& value : values) {
        QString line = displayText(value.label) + QLatin1Char('=') + displayText(value.value);
        if (value.max)
            line += QLatin1Char('/') + displayText(*value.max);
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

std::vector<CharacterValue> valuesOf(const QString& text, bool withMax) {
    std::vector<CharacterValue> values;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString label = line.left(equals).trimmed();
        if (equals <= 0 || label.isEmpty())
            continue;
        QString value = line.mid(equals + 1).trimmed();
        CharacterValue entry{stationText(label), {}, std::nullopt};
        const qsizetype slash = withMax ? value.indexOf(QLatin1Char('/')) : -1;
        if (slash >= 0) {
            entry.max = stationText(value.mid(slash + 1).trimmed());
            value = value.left(slash).trimmed();
        }
        entry.value = stationText(value);
        values.push_back(std::move(entry));
    }
    return values;
}

QPlainTextEdit* textField(const QString& text, const char* name, QWidget* parent) {
    auto* field = new QPlainTextEdit(text, parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setLineWrapMode(QPlainTextEdit::NoWrap);
    return field;
}

} // namespace

CharacterEditor::CharacterEditor(const Character& character, QWidget* parent)
    : QDialog(parent), m_colour(character.colour) {
    setObjectName(QStringLiteral("CharacterEditor"));
    setWindowTitle(tr("Editing a character"));
    m_name = new QLineEdit(displayText(character.name), this);
    m_name->setObjectName(QStringLiteral("CharacterName"));
    m_palette = textField(displayText(character.palette), "CharacterPalette", this);
    m_palette->setPlaceholderText(QStringLiteral("CCB<=60 【目星】\n//DB=+1D4"));
    m_params = textField(valuesText(character.params), "CharacterParams", this);
    m_params->setPlaceholderText(QStringLiteral("STR=15"));
    m_status = textField(valuesText(character.status), "CharacterStatus", this);
    m_status->setPlaceholderText(QStringLiteral("HP=11/11"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CharacterEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CharacterEditor::reject);
    auto* form = new QFormLayout(this);
    form->addRow(tr("&Name"), m_name);
    form->addRow(tr("Chat &palette"), m_palette);
    form->addRow(tr("Pa&rameters"), m_params);
    form->addRow(tr("&Status"), m_status);
    form->addRow(buttons);
    resize(460, 520);
}

Character CharacterEditor::character() const {
    Character c;
    c.name = characterNameFrom(stationText(m_name->text())).name;
    c.colour = m_colour;
    c.palette = stationText(m_palette->toPlainText());
    c.params = valuesOf(m_params->toPlainText(), false);
    c.status = valuesOf(m_status->toPlainText(), true);
    return c;
}

// A name that cannot be a speaker keeps the dialog open, saying why.
void CharacterEditor::accept() {
    if (const auto problem = characterNameFrom(stationText(m_name->text())).problem) {
        QMessageBox::warning(this, windowTitle(), displayText(*problem));
        return;
    }
    QDialog::accept();
}

} // namespace tablelink
