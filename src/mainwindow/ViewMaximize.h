#pragma once
// Maximising the active view and restoring the layout (the "Развернуть окно" toggle): the
// maximised view is shown as view 0 alone, with the remembered view's render mode, camera and
// caption; restoring gives every view back what it had, with the state the maximised view
// reached. The layout number of the document stays the one from before the maximise.
#include "project/ProjectPayloads.h"

#include <QString>
#include <array>
#include <cstdint>

class CMyD3DApp;

class TViewMaximize {
public:
    bool Maximized() const { return FMaximized; }
    int RememberedView() const { return FRemembered; }
    // Forgets the maximise (a new project starts from the restored state).
    void Reset() { FMaximized = false; }

    // Before the layout changes: takes the snapshot; returns the layout to apply (1 when
    // maximising, the saved one when restoring). `layout` is the current layout number.
    int Begin(CMyD3DApp &app, int layout);
    // After the layout was applied: gives the views their state and toggles the flag.
    void Finish(CMyD3DApp &app);
    // The layout number the document keeps while maximised.
    int SavedLayout() const { return FSavedLayout; }

private:
    struct TSlot {
        int32_t RenderMode = 0;
        Project::TViewCameraRecord Camera;
        QString Caption;
    };
    TSlot Take(CMyD3DApp &app, uint32_t view) const;
    void Give(CMyD3DApp &app, uint32_t view, const TSlot &slot) const;

    bool FMaximized = false;
    int FRemembered = 0;
    int FSavedLayout = 6;
    std::array<TSlot, 4> FSlots;
};
