#pragma once
// What the partition and shelf pages share: millimetre edits that tell the host when left or on
// Enter, the redraw of a cabinet's views, and a new base that keeps the part where it stands.
#include <cstdint>
#include <functional>

class QObject;
class TBorderSection;
class TCupboard;
class TFloatEdit;
class TFrameBasePanel;

namespace SectionPartPage {
// Leaving the edit, or Enter in it, calls `told`.
void WatchEdit(TFloatEdit *edit, std::function<void()> told);
// Millimetres shown whole, a half going to the even neighbour.
void ShowMetres(TFloatEdit *edit, double metres);
void Render(TCupboard *cupboard);
// After a page's step is undone or redone: the cabinet of that identifier, when it is the
// page's, is shown again; then it is refreshed and its views drawn. None: nothing.
void ShowAfterUndo(uint64_t cupboardId, const TCupboard *current, const std::function<void(TCupboard *)> &show);
// The chooser's panel and side become the part's base, its position moved so that it stays in
// place; false (nothing changed) without a present base or a chosen panel.
bool TakeNewBase(TBorderSection *part, const TFrameBasePanel *chooser);
}
