// The drafts chunk: a refused image is damage and nothing else; a read one is written in its
// counted size and reads again to the same bytes.
#include "FuzzCheck.h"
#include "FuzzTargets.h"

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

}
