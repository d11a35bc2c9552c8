#pragma once

#include <QFont>

namespace tablelink {

// The font of every window: "ＭＳ Ｐゴシック" at 12 pixels where it is installed, otherwise another
// Gothic face with Japanese glyphs.
QFont tablelinkFont();

} // namespace tablelink
