/*
 * Builds the JSON text messages that tell a browser player's page about the log, the table and its
 * own seat. The event functions keep nothing between calls: each fills an object whose "t" names
 * the message and returns it as compact JSON. Fields such as "n", "origin" and "retryAfter" are
 * left out when they do not apply, so the page has to test for them. lineEvent works in an order
 * that matters, as its later steps override colours set by earlier ones.
 */
#include "web/browser_events.h"

#include "core/base/speaker_split.h"
#include "core/character/chat_palette.h"
#include "core/log/log_colours.h"
#include "core/log/roll_seal.h"
#include "core/log/speaker_colour.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdio>

namespace tablelink {

namespace {

// Takes the length from the view, which need not end in a null character.
QString text(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QJsonArray textList(const std::vector<std::string>& texts) {
    QJsonArray list;
    for (const std::string& each : texts)
        list.append(text(each));
    return list;
}

QByteArray compact(const QJsonObject& event) {
    return QJsonDocument(event).toJson(QJsonDocument::Compact);
}

// Pads each part to two digits, so 9:05:07 reads 09:05:07; that takes 9 bytes with the terminator,
// and snprintf cuts off what would not fit in 16.
QString clockText(const LocalTime& time) {
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    return QString::fromLatin1(stamp);
}

} // namespace

// The page draws on a light background; the colours are the window's for that background.
QByteArray lineEvent(const LogLine& line, qint64 number, LineSending sending) {
    QJsonObject event{{"t", "line"},
                      {"time", clockText(line.time)},
                      {"kind", QString::fromLatin1(lineKindWord(line.kind).data())},
                      {"tab", static_cast<qint64>(line.tab)},
                      {"whisperTo", text(line.whisperTo)}};
    // Numbers start at 1, so the default of 0 means a line without a number.
    if (number > 0)
        event["n"] = number;
    // The line's own history mark wins: a history line sent as Missed still reads "history".
    // "again" is independent and can stand beside either origin.
    if (line.origin == LineOrigin::History)
        event["origin"] = "history";
    else if (line.origin == LineOrigin::Missed || sending == LineSending::Missed)
        event["origin"] = "missed";
    if (sending == LineSending::Again)
        event["again"] = true;
    // A notice is kept whole and gets no speaker, even if its text looks like someone speaking.
    const SpeakerSplit split = line.kind == LogLineKind::Notice
                                   ? SpeakerSplit{std::nullopt, line.text}
                                   : splitSpeaker(line.text);
    if (split.speaker) {
        // A colour carried by the line goes before the one derived from the name. The remainder
        // below keeps an index past the palette in range: SpeakerPaletteSize + 2 picks entry 2.
        const std::size_t colour =
            line.speakerColour ? *line.speakerColour : speakerColourIndex(*split.speaker);
        event["speaker"] = text(*split.speaker);
        event["colour"] = QString::fromStdString(
            hexText(speakerPalette(Background::Light)[colour % SpeakerPaletteSize]));
    }
    event["text"] = text(split.text);
    // A kind without a colour of its own sends no "textColour".
    if (const auto colour = lineKindColour(line.kind, Background::Light))
        event["textColour"] = QString::fromStdString(hexText(*colour));
    // A line from before the player came or from while it was away reads in one colour of its
    // own, as in the windows.
    if (event.contains("origin")) {
        // Must come after the colours above, since it replaces both. A line marked only "again"
        // has no origin and keeps its usual colours.
        const QString earlier =
            QString::fromStdString(hexText(earlierLineColour(Background::Light)));
        event["textColour"] = earlier;
        if (split.speaker)
            event["colour"] = earlier;
    }
    // A secret roll's commitment, and on a revealed line its check, as the window marks them.
    if (line.seal) {
        event["commitment"] = text(line.seal->commitment);
        event["sealMark"] = text(rollSealMark(*line.seal));
        // Left out while the seal has no check result, so the page can tell an unchecked roll from
        // one whose check gave false.
        if (line.seal->verified)
            event["verified"] = *line.seal->verified;
    }
    return compact(event);
}

QByteArray usersEvent(const UserList& users, int gmIndex, const std::string& ownName) {
    return compact(QJsonObject{
        {"t", "users"}, {"names", textList(users.rows())}, {"gm", gmIndex}, {"me", text(ownName)}});
}

QByteArray tabsEvent(const TableTabs& tabs) {
    return compact(QJsonObject{{"t", "tabs"}, {"names", textList(tabs.names())}});
}

QByteArray characterEvent(const Character& character, bool speaking) {
    return compact(QJsonObject{{"t", "character"},
                               {"name", text(character.name)},
                               {"palette", textList(paletteLines(character.palette))},
                               {"speaking", speaking}});
}

QByteArray seatEvent(const std::string& token) {
    return compact(QJsonObject{{"t", "seat"}, {"token", text(token)}});
}

QByteArray refusedEvent(const std::string& why) {
    return compact(QJsonObject{{"t", "refused"}, {"text", text(why)}});
}

QByteArray refusedCodeEvent(const char* code) {
    return compact(QJsonObject{{"t", "refused"}, {"code", code}});
}

// "ended" is always sent and is true only for TableEnded. Removed, for example, gives
// "ended":false with "removed":true, while Closed gives "ended":false alone.
QByteArray closedEvent(SeatEnd end) {
    QJsonObject event{{"t", "closed"}, {"ended", end == SeatEnd::TableEnded}};
    if (end == SeatEnd::TakenOver)
        event["takenOver"] = true;
    if (end == SeatEnd::Removed)
        event["removed"] = true;
    return compact(event);
}

// Each proof message is sent only if it is given; with neither, the event holds just its "t".
QByteArray challengeEvent(const std::optional<std::string>& tableMessage,
                          const std::optional<std::string>& gmMessage) {
    QJsonObject event{{"t", "challenge"}};
    if (tableMessage)
        event["table"] = text(*tableMessage);
    if (gmMessage)
        event["gm"] = text(*gmMessage);
    return compact(event);
}

// The trouble is a word and not a PasswordTrouble, because "expired" is not among the words
// passwordTroubleWord gives.
QByteArray passwordEvent(PasswordKind kind, std::string_view trouble, const std::string& notice,
                         std::chrono::seconds retryAfter) {
    QJsonObject event{{"t", "password"},
                      {"kind", kind == PasswordKind::Table ? "table" : "gm"},
                      {"trouble", text(trouble)},
                      {"text", text(notice)}};
    // A wait of zero, the default, is not sent.
    if (retryAfter.count() > 0)
        event["retryAfter"] = static_cast<qint64>(retryAfter.count());
    return compact(event);
}

std::string_view passwordTroubleWord(PasswordTrouble trouble) {
    switch (trouble) {
    case PasswordTrouble::Missing:
        return "missing";
    case PasswordTrouble::Wrong:
        return "wrong";
    case PasswordTrouble::TooManyTries:
        return "wait";
    case PasswordTrouble::NotTaken:
        return "notTaken";
    }
    // Reached only by a value outside the cases above. The switch has no default, so compilers can
    // warn when a new enumerator is not handled.
    return "missing";
}

} // namespace tablelink
