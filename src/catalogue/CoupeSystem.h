#pragma once
// The sliding-door system row's data block. No catalogue table holds system rows yet and nothing
// loads or stores one, so the block is only made and dropped with the row editor that owns it.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace Catalogue {

class TDBRowCoupeSystem {
public:
    // Seven text lists, empty in a new block.
    struct TData {
        std::array<QStringList, 7> Texts;
    };

    // One part of a system (a guide, roller, frame profile, traverse or sealant) as the row
    // editor's lists hold it: its name and its packed model.
    struct TPart {
        QString Name;
        QByteArray Model;
    };
    // The editor's lists own their parts: dropping a list releases them.
    using TPartPointers = std::vector<std::unique_ptr<TPart>>;
};

} // namespace Catalogue
