/*
 * Sets a window's font and background colour, working on a copy of its palette to keep the other
 * colours.
 */
#include "ui/window_look.h"

#include <QPalette>
#include <QWidget>

#include "ui/ui_font.h"

namespace tablelink {

void applyWindowLook(QWidget& window) {
    window.setFont(tablelinkFont());
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    window.setPalette(pal);
}

} // namespace tablelink
