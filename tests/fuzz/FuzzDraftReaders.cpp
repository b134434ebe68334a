// The drafts chunk: a refused image is damage and nothing else; a read one has a layout for
// every document, is written in its counted size and reads again to the same bytes.
#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include "dimensions/DimensionBase.h"
#include "drafts/DraftState.h"
#include "framework/Error.h"

#include <QByteArray>

namespace Fuzz {

void DraftsChunk(const uint8_t *data, std::size_t size)
{
    const auto written = [](Drafts::TDraftState &state) {
        QByteArray out(state.GetStreamSize(), '\0');
        auto writer = InfoFurniture::TMemoryCursor::ForWrite(out);
        state.Write(writer);
        if (!writer.AtEnd()) Finding("the drafts wrote another size than they counted");
        return out;
    };
    Drafts::TDraftState state;
    auto cursor = InfoFurniture::TMemoryCursor::ForRead(data, size);
    try {
        state.Read(cursor, uint32_t(size), nullptr);
    } catch (const NkDamagedData &) {
        return;
    }
    // Showing a document indexes its arrays by its layout.
    for (const Drafts::TViewPanel &d : state.FDocuments)
        if (!d.HasLayout()) Finding("a draft document was read with a layout outside the twelve");
    const QByteArray once = written(state);
    Drafts::TDraftState again;
    auto reader = InfoFurniture::TMemoryCursor::ForRead(once);
    try {
        again.Read(reader, uint32_t(once.size()), nullptr);
    } catch (const NkDamagedData &) {
        Finding("drafts written by the program are refused");
        return;
    }
    if (written(again) != once) Finding("drafts read again are written otherwise");
}

// A fixed flat view for the dimension chunk: a millimetre a pixel, looking down.
class TFuzzTopView : public Dimensions::TDimViews {
public:
    int CurrentView() const override { return 0; }
    D3DVECTOR ViewDirection(int) const override { return {0, 1, 0}; }
    bool Project(const D3DVECTOR &p, QPointF &out) const override
    {
        out = QPointF(100 + double(p.x) * 1000, 100 + double(p.z) * 1000);
        return true;
    }
    void Ray(double x, double y, D3DVECTOR &origin, D3DVECTOR &direction) const override
    {
        origin = {float((x - 100) / 1000), 10.f, float((y - 100) / 1000)};
        direction = {0, -1, 0};
    }
    double PixelsPerMetre() const override { return 1000; }
    bool IsPerspective(int) const override { return false; }
    void Render() override {}
};

// The dimension chunk: a refused image is damage and nothing else; a read one is written in its
// counted size and reads again to the same bytes.
void DimensionsChunk(const uint8_t *data, std::size_t size)
{
    TFuzzTopView views;
    const auto written = [](Dimensions::TSizeBaze &base) {
        QByteArray out(base.GetStreamSize(0), '\0');
        auto writer = InfoFurniture::TMemoryCursor::ForWrite(out);
        base.Write(writer, 0);
        if (!writer.AtEnd()) Finding("the dimensions wrote another size than they counted");
        return out;
    };
    Dimensions::TSizeBaze base(&views);
    auto cursor = InfoFurniture::TMemoryCursor::ForRead(data, size);
    try {
        base.Read(cursor);
    } catch (const NkDamagedData &) {
        return;
    }
    const QByteArray once = written(base);
    Dimensions::TSizeBaze again(&views);
    auto reader = InfoFurniture::TMemoryCursor::ForRead(once);
    try {
        again.Read(reader);
    } catch (const NkDamagedData &) {
        Finding("dimensions written by the program are refused");
        return;
    }
    if (written(again) != once) Finding("dimensions read again are written otherwise");
}

}
