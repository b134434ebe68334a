#pragma once
// A model object built over the scene (a cabinet, a fitting, a cabinet's part) lets go of its
// nodes when it is destroyed and never deletes one: a deletion would tell listeners that reach
// back into the object half destroyed. Its destructor holds a `TNodeDeletionBar` for its whole
// run, and every removal of top-level nodes checks that none is held.
class TNodeDeletionBar {
public:
    TNodeDeletionBar() { ++Depth(); }
    ~TNodeDeletionBar() { --Depth(); }
    TNodeDeletionBar(const TNodeDeletionBar &) = delete;
    TNodeDeletionBar &operator=(const TNodeDeletionBar &) = delete;

    static bool Held() { return Depth() > 0; }

private:
    // Per thread: a destructor on one thread says nothing of a removal on another.
    static int &Depth()
    {
        thread_local int depth = 0;
        return depth;
    }
};
