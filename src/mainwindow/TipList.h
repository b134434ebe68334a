#pragma once
// The usage tips shown near the top right corner of the main window the first times the user
// starts certain actions in a run. Each tip shows at most three times per run; a click on it uses
// it up at once. The counts live in memory only.
#include <QString>
#include <vector>

struct TTip {
    QString Key;
    QString Text;
    int ShownCount = 0;
};

class TTipList {
public:
    static constexpr int UsedUp = 3;
    TTipList();

    // The text of the tip of `key` when one is due (its count is then raised), or an empty
    // string: tips switched off, an unknown key (letter case counts) or a used-up tip. A tip
    // found becomes the current one; none found leaves the current tip as it was.
    QString Take(const QString &key);
    // The user clicked the current tip away: it shows no more in this run.
    void DismissCurrent();
    void SetEnabled(bool enabled) { FEnabled = enabled; }
    bool Enabled() const { return FEnabled; }
    int Current() const { return FCurrent; }
    const std::vector<TTip> &Tips() const { return FTips; }

private:
    std::vector<TTip> FTips;
    int FCurrent = -1;
    bool FEnabled = true;
};
