/*
 * Moves a StationSettings to and from QSettings, one key per field. load() takes its fallbacks
 * from a default-constructed StationSettings, and the helpers return them when a stored value is
 * missing or does not parse. save() writes the same keys, syncs and reports the status. The
 * connection mode and the time style go through name tables used in both directions, so a word
 * that nameOf() writes is one that readNamed() knows.
 */
#include "ui/settings_store.h"

#include <QSettings>

#include <array>
#include <utility>

namespace tablelink {

namespace {

// These keys are the stored format: after renaming one, load() no longer finds the old value and
// gives the first-start one. In an INI file the part before the slash is the section, so
// "connection/port" is port under [connection].
const QString kMode = QStringLiteral("connection/mode");
const QString kAddress = QStringLiteral("connection/address");
const QString kPort = QStringLiteral("connection/port");
const QString kUserName = QStringLiteral("connection/userName");
const QString kEncoding = QStringLiteral("connection/encoding");
const QString kReconnect = QStringLiteral("connection/reconnect");
const QString kTls = QStringLiteral("connection/tls");
const QString kJoinAsGameMaster = QStringLiteral("connection/joinAsGameMaster");
const QString kGameSystem = QStringLiteral("server/gameSystem");
const QString kWebPage = QStringLiteral("server/webPage");
const QString kWebPort = QStringLiteral("server/webPort");
const QString kLogTimes = QStringLiteral("log/times");
const QString kLogFile = QStringLiteral("log/file");
const QString kWindowGeometry = QStringLiteral("window/geometry");
const QString kWindowState = QStringLiteral("window/state");
const QString kMentionSound = QStringLiteral("log/mentionSound");
const QString kLogSplitter = QStringLiteral("window/logSplitter");
const QString kTextZoom = QStringLiteral("log/textZoom");

// Words rather than numbers, so that the file reads as what it means.
constexpr std::array<std::pair<ConnectMode, const char*>, 2> kModeNames{
    {{ConnectMode::Client, "client"}, {ConnectMode::Server, "server"}}};
constexpr std::array<std::pair<TimeStampStyle, const char*>, 3> kLogTimesNames{
    {{TimeStampStyle::None, "off"},
     {TimeStampStyle::Minutes, "minutes"},
     {TimeStampStyle::Seconds, "seconds"}}};

// A value without an entry in the table gives an empty string, which readNamed() later matches to
// no name and turns into its fallback. A new enumerator therefore needs its entry to outlast a
// restart.
template <typename E, std::size_t N>
QString nameOf(const std::array<std::pair<E, const char*>, N>& names, E value) {
    for (const auto& [known, name] : names) {
        if (known == value)
            return QString::fromLatin1(name);
    }
    return {};
}

// The comparison is exact, case included: "Seconds" is not "seconds" and gives the fallback, as a
// missing key does.
template <typename E, std::size_t N>
E readNamed(const QSettings& settings, const QString& key,
            const std::array<std::pair<E, const char*>, N>& names, E fallback) {
    const QString stored = settings.value(key).toString();
    for (const auto& [value, name] : names) {
        if (stored == QLatin1String(name))
            return value;
    }
    return fallback;
}

// QVariant::toBool() would take nearly any non-empty text as true. Here only the two exact words
// count, so "yes" gives the fallback. A bool set by save() and not yet reread from the file
// converts to the same words.
bool readBool(const QSettings& settings, const QString& key, bool fallback) {
    const QString stored = settings.value(key).toString();
    if (stored == QLatin1String("true"))
        return true;
    if (stored == QLatin1String("false"))
        return false;
    return fallback;
}

QString readString(const QSettings& settings, const QString& key, const QString& fallback) {
    const QVariant stored = settings.value(key);
    // isValid() tells a missing key from a stored empty string: a text the user emptied stays
    // empty and does not return to its default.
    return stored.isValid() ? stored.toString() : fallback;
}

quint16 readPort(const QSettings& settings, const QString& key, quint16 fallback) {
    bool ok = false;
    // Read as an int so that the range can be checked before narrowing: 70000 gives the fallback,
    // where a bare cast to quint16 would give 4464. Zero is accepted.
    const int port = settings.value(key).toInt(&ok);
    return ok && port >= 0 && port <= 0xFFFF ? static_cast<quint16>(port) : fallback;
}

} // namespace

// User scope and the platform's native format, so where the settings lie depends on the system.
SettingsStore::SettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("tablelink"),
                                             QStringLiteral("tablelink"))) {}

SettingsStore::SettingsStore(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

// Defined here, where QSettings is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
SettingsStore::~SettingsStore() = default;

QString SettingsStore::fileName() const {
    return m_settings->fileName();
}

StationSettings SettingsStore::load() const {
    const QSettings& s = *m_settings;
    const StationSettings first;
    StationSettings loaded;
    loaded.mode = readNamed(s, kMode, kModeNames, first.mode);
    loaded.address = readString(s, kAddress, first.address);
    loaded.port = readPort(s, kPort, first.port);
    loaded.userName = readString(s, kUserName, first.userName);
    // The names of encodings come from the text encoding functions, not from a table here; a name
    // they do not know gives the default.
    const std::optional<WireCharset> encoding =
        textEncodingFromName(s.value(kEncoding).toString().toStdString());
    loaded.encoding = encoding.value_or(first.encoding);
    loaded.reconnect = readBool(s, kReconnect, first.reconnect);
    loaded.tls = readBool(s, kTls, first.tls);
    loaded.joinAsGameMaster = readBool(s, kJoinAsGameMaster, first.joinAsGameMaster);
    loaded.gameSystem = readString(s, kGameSystem, first.gameSystem);
    loaded.webPage = readBool(s, kWebPage, first.webPage);
    loaded.webPort = readPort(s, kWebPort, first.webPort);
    loaded.logTimes = readNamed(s, kLogTimes, kLogTimesNames, first.logTimes);
    loaded.logFile = readBool(s, kLogFile, first.logFile);
    loaded.mentionSound = readBool(s, kMentionSound, first.mentionSound);
    // The three window states have no fallback: a missing key gives an empty array, which is also
    // their first-start value.
    loaded.windowGeometry = s.value(kWindowGeometry).toByteArray();
    loaded.windowState = s.value(kWindowState).toByteArray();
    loaded.logSplitter = s.value(kLogSplitter).toByteArray();
    bool zoomRead = false;
    const int zoom = s.value(kTextZoom).toInt(&zoomRead);
    // Any integer is taken, negative ones included; no range is applied here.
    loaded.textZoom = zoomRead ? zoom : first.textZoom;
    return loaded;
}

// Each field is written, so a damaged value that load() replaced with its default is overwritten
// in the file by the next save(), also through change().
bool SettingsStore::save(const StationSettings& settings) {
    QSettings& s = *m_settings;
    s.setValue(kMode, nameOf(kModeNames, settings.mode));
    s.setValue(kAddress, settings.address);
    s.setValue(kPort, settings.port);
    s.setValue(kUserName, settings.userName);
    s.setValue(kEncoding, QString::fromUtf8(textEncodingName(settings.encoding)));
    s.setValue(kReconnect, settings.reconnect);
    s.setValue(kTls, settings.tls);
    s.setValue(kJoinAsGameMaster, settings.joinAsGameMaster);
    s.setValue(kGameSystem, settings.gameSystem);
    s.setValue(kWebPage, settings.webPage);
    s.setValue(kWebPort, settings.webPort);
    s.setValue(kLogTimes, nameOf(kLogTimesNames, settings.logTimes));
    s.setValue(kLogFile, settings.logFile);
    s.setValue(kMentionSound, settings.mentionSound);
    s.setValue(kWindowGeometry, settings.windowGeometry);
    s.setValue(kWindowState, settings.windowState);
    s.setValue(kLogSplitter, settings.logSplitter);
    s.setValue(kTextZoom, settings.textZoom);
    // setValue() changes only what QSettings holds in memory. sync() writes it out at once, so
    // that status() can tell of a failed write.
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace tablelink
