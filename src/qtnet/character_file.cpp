/*
 * Reads a file whole and hands its bytes to the importer, turning each failure into a problem the
 * caller can tell apart.
 */
#include "qtnet/character_file.h"

#include "core/character/character_json.h"

#include <QFile>
#include <QFileInfo>

namespace tablelink {

CharacterFile readCharacterFile(const QString& path) {
    CharacterFile read;
    QFile file(path);
    // Checked before opening, so that an oversized file is not loaded; a missing file has size 0
    // and fails at open instead.
    if (file.size() > static_cast<qint64>(MaxCharacterTextBytes)) {
        read.problem = CharacterFile::Problem::TooLarge;
        return read;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        read.problem = CharacterFile::Problem::Unreadable;
        read.why = file.errorString().toStdString();
        return read;
    }
    const QByteArray bytes = file.readAll();
    // completeBaseName drops only the last suffix: "elf.v2.txt" gives the name "elf.v2".
    CharacterImport imported =
        importCharacter(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                        QFileInfo(path).completeBaseName().toStdString());
    read.character = std::move(imported.character);
    if (!read.character) {
        read.problem = CharacterFile::Problem::NotACharacter;
        read.why = std::move(imported.error);
    }
    return read;
}

} // namespace tablelink
