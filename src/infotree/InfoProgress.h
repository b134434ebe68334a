#pragma once
// The progress of long operations, as an information tree reports it. The window of a document
// gives the document's tree its progress window (TInfoTreeParts::Progress); a tree without one
// shows nothing.
#include <QString>
#include <cstdint>

namespace InfoFurniture {

class IInfoProgress {
public:
    enum : uint32_t { ShowObjectPanel = 0x1, ShowCancel = 0x4, ShowWhenHalfDone = 0x8 };
    virtual ~IInfoProgress() = default;
    // Opens a stage with the caption, labels and counts below; false when another stage runs.
    virtual bool Begin(uint32_t flags) = 0;
    // Shows the counters (at most every 200 ms); a cancelled stage throws from here.
    virtual void Step() = 0;
    virtual void End() = 0;

    QString Caption;
    QString ObjectLabel;
    QString ElementLabel;
    QString ObjectName;
    QString ElementName;
    uint32_t ObjectCount = 0;
    uint32_t ObjectPos = 0;
    uint32_t ElementCount = 0;
    uint32_t ElementPos = 0;
};

}

class TInfoFurnitureTree;

namespace InfoFurniture {

// The progress the tree reports to (none, also without a tree: nothing is shown). Not owned.
IInfoProgress *ProgressOf(const TInfoFurnitureTree *tree);

}
