#include "ui/beep.h"

#include <QApplication>

namespace tablelink {

namespace {

class SystemBeep final : public Beep {
public:
    void beep() override { QApplication::beep(); }
};

} // namespace

Beep& systemBeep() {
    static SystemBeep instance;
    return instance;
}

} // namespace tablelink
