#include "ui/shown_line.h"

#include <QColor>
#include <QFont>

#include "core/base/bidi_isolate.h"
#include "core/base/speaker_split.h"
#include "core/character/character_speaker.h"
#include "core/log/log_colours.h"
#include "core/log/roll_seal.h"
#include "qtnet/display_text.h"

namespace tablelink {

namespace {

QColor qColour(Rgb colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

// Controls and line breaks as one blank each, as the log file writes them: a line feed or a
// line separator would start a line that looks like another's.
QString shownText(std::string_view bytes) {
    QString text = displayText(bytes);
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return text;
}

// Text that could move the name or the time goes inside an isolate of its own; other text is
// left as it is, so that a copy holds no invisible characters it does not need.
QString isolated(std::string_view bytes) {
    if (!canMoveNeighbours(bytes))
        return shownText(bytes);
    return shownText(isolatedText(bytes));
}

QTextLayout::FormatRange colourRange(int start, int length, QColor colour) {
    QTextLayout::FormatRange range;
    range.start = start;
    range.length = length;
    range.format.setForeground(colour);
    return range;
}

} // namespace

ShownLine shownLine(const LogLine& line, TimeStampStyle times,
                    const std::vector<std::string>& rows) {
    ShownLine shown;
    shown.kind = line.kind;
    shown.earlier = line.origin != LineOrigin::Live;
    QString& text = shown.text;
    if (times != TimeStampStyle::None) {
        text += QString::fromLatin1(timeStamp(line.time, times));
        shown.timeLength = static_cast<int>(text.size());
        text += QLatin1Char(' ');
    }
    const SpeakerSplit parts = line.kind == LogLineKind::Notice
                                   ? SpeakerSplit{std::nullopt, line.text}
                                   : splitSpeaker(line.text);
    if (parts.speaker) {
        const qsizetype start = text.size();
        text += isolated(*parts.speaker);
        shown.speakerLength = static_cast<int>(text.size() - start);
        // A name inside an isolate keeps one colour and size: its parts could be anywhere.
        if (const auto character = splitCharacterSpeaker(*parts.speaker, rows);
            character && !canMoveNeighbours(*parts.speaker))
            shown.playerLength = static_cast<int>(shownText(character->row).size()) + 3;
        shown.colour = static_cast<std::uint8_t>(
            line.speakerColour ? *line.speakerColour : speakerColourIndex(*parts.speaker));
        text += QLatin1StringView(SpeakerSeparator.data(), SpeakerSeparator.size());
    }
    text += isolated(parts.text);
    // After the text, outside its isolate: the marks are the station's, not the server's.
    if (line.seal)
        text += QString::fromStdString(rollSealMark(*line.seal));
    return shown;
}

QList<QTextLayout::FormatRange> lineFormats(const ShownLine& line, Background bg,
                                            const QFont& font) {
    QList<QTextLayout::FormatRange> formats;
    if (line.earlier) {
        formats.append(
            colourRange(0, static_cast<int>(line.text.size()), qColour(earlierLineColour(bg))));
        return formats;
    }
    int at = 0;
    if (line.timeLength > 0) {
        formats.append(colourRange(0, line.timeLength, qColour(timeStampColour(bg))));
        at = line.timeLength + 1;
    }
    if (line.speakerLength > 0) {
        const QColor speaker =
            qColour(speakerPalette(bg)[static_cast<std::size_t>(line.colour) % SpeakerPaletteSize]);
        formats.append(colourRange(at, line.speakerLength, speaker));
        if (line.playerLength > 0 && line.playerLength < line.speakerLength) {
            QTextLayout::FormatRange player = colourRange(
                at + line.speakerLength - line.playerLength, line.playerLength, speaker);
            QFont smaller = font;
            if (smaller.pointSizeF() > 0)
                smaller.setPointSizeF(smaller.pointSizeF() * 0.8);
            else
                smaller.setPixelSize(std::max(1, smaller.pixelSize() * 4 / 5));
            player.format.setFont(smaller);
            formats.append(player);
        }
        at += line.speakerLength + 3;
    }
    if (const std::optional<Rgb> kind = lineKindColour(line.kind, bg))
        formats.append(colourRange(at, static_cast<int>(line.text.size()) - at, qColour(*kind)));
    return formats;
}

} // namespace tablelink
