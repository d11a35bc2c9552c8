#pragma once
// The cause of a failed opening and what to try next, in the interface's language: the window
// shows it under the error text, the headless station on standard error.

#include <QString>

#include "core/base/opening_trouble.h"

namespace tablelink {

QString openingAdvice(const OpeningTrouble& trouble);

} // namespace tablelink
