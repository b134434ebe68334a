#pragma once
// The joint classes of the panel kinds as the default catalogue ships them, for tests that build
// cabinets with the program's own joint rules.
#include "TestPaths.h"
#include "infotree/InfoTree.h"

#include <QFile>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>

namespace ShippedJoints {

inline std::map<int32_t, int32_t> ShippedJointClasses()
{
    std::map<int32_t, int32_t> classes;
    QFile file(TestPaths::Source("data/catalogue/PanelType.PanelTypes.csv"));
    if (!file.open(QIODevice::ReadOnly)) return classes;
    file.readLine(); // the header: Index,ParentIndex,Name,TypeJoint
    while (!file.atEnd()) {
        const QStringList cells = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(','));
        if (cells.size() == 4) classes[cells[0].toInt()] = cells[3].toInt();
    }
    return classes;
}

// The shipped classes as the joint analysis asks for them: 0 (the default) for a kind not listed.
inline std::function<int32_t(int32_t)> ShippedJointClassOfKind()
{
    return [classes = ShippedJointClasses()](int32_t kind) {
        const auto at = classes.find(kind);
        return at == classes.end() ? 0 : at->second;
    };
}

// A tree's catalogue for one test that answers joint classes by the look-up and nothing else; the
// tree's own comes back after.
class TJointClassesInUse : public IInfoCatalogue {
public:
    TJointClassesInUse(TInfoFurnitureTree &tree, std::function<int32_t(int32_t)> lookup)
        : FTree(tree), FLookup(std::move(lookup)), FBefore(tree.Parts.Catalogue)
    {
        tree.Parts.Catalogue = this;
    }
    ~TJointClassesInUse() override { FTree.Parts.Catalogue = FBefore; }
    TJointClassesInUse(const TJointClassesInUse &) = delete;
    TJointClassesInUse &operator=(const TJointClassesInUse &) = delete;
    int32_t JointClassOfKind(int32_t kind) const override { return FLookup(kind); }
    QString MaterialTextureFile(const QString &) const override { return {}; }
    bool PanelKindExists(int32_t) const override { return false; }
    int32_t PanelKindOfName(const QString &) const override { return -1; }

private:
    TInfoFurnitureTree &FTree;
    std::function<int32_t(int32_t)> FLookup;
    const IInfoCatalogue *FBefore;
};

}
