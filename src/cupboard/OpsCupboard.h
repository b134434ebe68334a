#pragma once
// The interactive cabinet operation in progress and the ones entered before it: leaving an
// operation returns to the previous one. One state for the whole program, shared by every
// cabinet editor frame.
#include <cstdint>
#include <deque>

using TOpsCupboard = int16_t;

class TCupboardOperations {
public:
    enum : TOpsCupboard { None = 0, SelectBasePanel = 3, Leave = -1 };
    static constexpr std::size_t MaxHistory = 50;

    // A code enters that operation (again: nothing); Leave goes back to the one before.
    void SetOperation(TOpsCupboard code);
    TOpsCupboard GetOperation() const { return FCurrent; }
    const std::deque<TOpsCupboard> &History() const { return FHistory; }
    void Reset() { *this = TCupboardOperations(); }

private:
    TOpsCupboard FCurrent = None;
    std::deque<TOpsCupboard> FHistory; // oldest first; the last one is current
};

TCupboardOperations &CupboardOperations();
