#pragma once
// The program-wide progress of long operations, as the information tree reports it. The main
// window fills the interface with its progress window; without one nothing is shown.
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

// The progress the information tree reports to (none: it reports nothing). Not owned.
void SetInfoProgress(IInfoProgress *progress);
IInfoProgress *GetInfoProgress();

// Number of object analyses under way; node updates wait while it is above zero.
extern int InfoAnalyseDepth;

}
