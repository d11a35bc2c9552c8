/*
 * Keeps characters as JSON files in one folder, one file per name. The file name is worked out
 * from the character's name alone, so save() replaces the earlier file of that name and remove()
 * finds it without any index. load() instead reads every *.json file it can list there, whatever
 * its name. Failures to read, write or delete come back as sentences.
 */
#include "qtnet/character_store.h"

#include "qtnet/character_file.h"

#include "core/character/character_json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdint>

namespace tablelink {

namespace {

// FNV-1a in 32 bits, wrapping on overflow: "a" gives e40c292c. pathOf() puts the result in file
// names, so changing it would leave saved characters where save() and remove() no longer look.
std::uint32_t fnv1a(const std::string& bytes) {
    std::uint32_t hash = 2166136261u;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

// What no file system of the desktop takes, or a shell makes awkward, becomes '_'.
QString readablePart(const std::string& name) {
    QString part = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (QChar& c : part) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    // load() lists no hidden files, so a leading dot must go: ".x" becomes "_x".
    if (part.startsWith(QLatin1Char('.')))
        part[0] = QLatin1Char('_');
    return part;
}

QString qText(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CharacterStore::CharacterStore(std::string folder) : m_folder(std::move(folder)) {}

std::string CharacterStore::pathOf(const std::string& name) const {
    // arg() fills only the literal, so a "%1" in the name stays as it is; the hash is padded to
    // eight hex digits.
    const QString file =
        readablePart(name) + QStringLiteral("-%1.json").arg(fnv1a(name), 8, 16, QLatin1Char('0'));
    return QDir(qText(m_folder)).filePath(file).toStdString();
}

CharacterStore::Loaded CharacterStore::load() const {
    Loaded loaded;
    const QDir dir(qText(m_folder));
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& info : files) {
        CharacterFile read = readCharacterFile(info.filePath());
        if (read.character) {
            loaded.characters.push_back(std::move(*read.character));
            continue;
        }
        const std::string path = info.filePath().toStdString();
        loaded.problems.push_back(
            path + ": " +
            (read.problem == CharacterFile::Problem::TooLarge ? "大きすぎます" : read.why));
    }
    return loaded;
}

std::optional<std::string> CharacterStore::save(const Character& character) const {
    if (!QDir().mkpath(qText(m_folder)))
        return m_folder + ": フォルダーを作れません";
    const std::string path = pathOf(character.name);
    // QSaveFile writes aside and replaces the old file only in commit(), so a failed write leaves
    // the earlier character intact.
    QSaveFile file(qText(path));
    const std::string text = exportCharacter(character);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit())
        return path + ": " + file.errorString().toStdString();
    return std::nullopt;
}

std::optional<std::string> CharacterStore::remove(const std::string& name) const {
    QFile file(qText(pathOf(name)));
    // A name that has no file counts as removed.
    if (file.exists() && !file.remove())
        return pathOf(name) + ": " + file.errorString().toStdString();
    return std::nullopt;
}

} // namespace tablelink
