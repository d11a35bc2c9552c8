#pragma once
// The sound of a rejected key, counted (widget tests only).

#include "ui/beep.h"

namespace tablelink::fakes {

class CountingBeep : public Beep {
public:
    void beep() override { ++count; }
    int count = 0;
};

} // namespace tablelink::fakes
