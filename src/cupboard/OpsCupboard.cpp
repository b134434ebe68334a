/*
 * Keeps the stack behind the current operation: entering pushes a code, Leave pops it and falls
 * back to the one below, or to None.
 */
#include "cupboard/OpsCupboard.h"

TCupboardOperations &CupboardOperations()
{
    static TCupboardOperations operations;
    return operations;
}

void TCupboardOperations::SetOperation(TOpsCupboard code)
{
    if (code == FCurrent) return;
    if (code == Leave) {
        if (!FHistory.empty()) FHistory.pop_back();
        FCurrent = FHistory.empty() ? TOpsCupboard(None) : FHistory.back();
        return;
    }
    FHistory.push_back(code);
    FCurrent = code;
    if (FHistory.size() > MaxHistory) FHistory.pop_front();
}
