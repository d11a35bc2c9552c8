#pragma once

class QWidget;

namespace tablelink {

// The look every window shares: the program's font, and the button face as the window's colour.
void applyWindowLook(QWidget& window);

} // namespace tablelink
