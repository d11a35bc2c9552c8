#pragma once
// One chat line as the log view draws it: its text after its time, every byte as text, and what
// its colours need, kept small so that a line costs the view no more than its text until it is
// first drawn.

#include <QList>
#include <QString>
#include <QTextLayout>

#include <string>
#include <vector>

#include "core/base/local_time.h"
#include "core/log/log_line.h"
#include "core/log/speaker_colour.h"

class QFont;

namespace tablelink {

struct ShownLine {
    QString text;
    int timeLength = 0;    // 0: no time
    int speakerLength = 0; // 0: no speaker
    // The length of " (PLAYER)" that ends a character's name, drawn smaller; 0 for none.
    int playerLength = 0;
    std::uint8_t colour = 0; // the speaker's palette index
    LogLineKind kind = LogLineKind::Chat;
    bool callsOnUser = false;
    // Said before this station joined or while it was away: drawn whole in a colour of its own.
    bool earlier = false;
};

// `rows`: the participants, for telling a line spoken as a character.
ShownLine shownLine(const LogLine& line, TimeStampStyle times,
                    const std::vector<std::string>& rows);

// The line's colours (time, speaker, kind) and the player's smaller name, as formats over its
// text for `font` on `background`.
QList<QTextLayout::FormatRange> lineFormats(const ShownLine& line, Background background,
                                            const QFont& font);

} // namespace tablelink
