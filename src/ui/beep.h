#pragma once
// The sound of a rejected key. Widgets take it by reference so that tests can count beeps.

namespace tablelink {

class Beep {
public:
    virtual ~Beep() = default;
    virtual void beep() = 0;
};

// The desktop's default beep. Stateless, so one instance serves every widget.
Beep& systemBeep();

} // namespace tablelink
