#pragma once
// The colours of the log that do not belong to a speaker, shared by the window and the export so
// that an exported log looks like the window's.

#include "core/log/log_line.h"
#include "core/log/speaker_colour.h"

#include <optional>

namespace tablelink {

// The colour of the text of a line of `kind` (after its speaker), or none for the window's
// text colour. Notices and secret rolls are grey, successes red, failures blue and partial
// successes amber.
std::optional<Rgb> lineKindColour(LogLineKind kind, Background background);
// The time stamps before the lines.
Rgb timeStampColour(Background background);
// A line said before this station joined or while it was away, whole: a muted teal, apart from
// the notices' grey and every speaker's colour.
Rgb earlierLineColour(Background background);

} // namespace tablelink
