#pragma once
// Where the dice come from: the system's random source at the table, a fixed sequence in tests and
// in `tablelink roll --dice`.

namespace tablelink {

class DiceSource {
public:
    virtual ~DiceSource() = default;
    // One die of `faces` faces (1..10,000): a value from 1 to `faces`.
    virtual int roll(int faces) = 0;
    // A ten-sided die read as a digit, 0 to 9: its 10 is 0.
    virtual int rollDigit() { return roll(10) % 10; }
};

} // namespace tablelink
