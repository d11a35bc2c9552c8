#pragma once

#include <QFont>

namespace tablelink {

// The font of every window: "ＭＳ Ｐゴシック" where it is installed, otherwise another Gothic face
// with Japanese glyphs, at the size of the desktop's font.
QFont tablelinkFont();

} // namespace tablelink
