#pragma once
// The images of the three actions, 16 × 16 with a transparent background, drawn in code so that
// the program needs no image files or image plug-ins.

#include <QIcon>
#include <QImage>

namespace tablelink {

enum class ActionImage { Connect = 0, Disconnect = 1, PlayMode = 2 };

QImage actionImage(ActionImage which);
QIcon actionIcon(ActionImage which);

} // namespace tablelink
