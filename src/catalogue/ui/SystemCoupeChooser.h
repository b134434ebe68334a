#pragma once
// "Выбор системы купе": the sliding-door system chooser, a catalogue tree over a list. No table is
// bound to it and no command opens it; the front chooser holds its frame on a hidden page.
#include <QWidget>
#include <functional>

class QSplitter;

namespace Catalogue {

class TAFolderBase;
class TFrameABaseFolder;
class TFrameABaseTree;

class TFrameDBSelSystemCoupe : public QWidget {
public:
    explicit TFrameDBSelSystemCoupe(QWidget *parent = nullptr);
    QSplitter *Splitter1;
    QWidget *Panel1, *Panel2;
    TFrameABaseTree *FrameABaseTree1;
    TFrameABaseFolder *FrameABaseFolder1;
    // Nothing is chosen from a system row yet.
    void SelectSystem(TAFolderBase *) {}
    std::function<void(int32_t)> OnSelect;
};

class TFormDBSelSystemCoupe : public QWidget {
public:
    explicit TFormDBSelSystemCoupe(QWidget *parent = nullptr);
    TFrameDBSelSystemCoupe *FrameDBSelSystemCoupe1;
    // Hears the frame's choices; nothing sets it yet.
    std::function<void(int32_t)> OnSelect;
    void RelaySelect(int32_t value);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

} // namespace Catalogue
