#pragma once
// The joint classes of the panel kinds as the default catalogue ships them, for tests that build
// cabinets with the program's own joint rules.
#include "TestPaths.h"
#include "infotree/InfoPayloads.h"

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

// A joint class look-up in place for one test, taken away after it.
struct TJointClassesInUse {
    explicit TJointClassesInUse(std::function<int32_t(int32_t)> lookup) { InfoTreeServices().JointClassOfKind = std::move(lookup); }
    ~TJointClassesInUse() { InfoTreeServices().JointClassOfKind = {}; }
    TJointClassesInUse(const TJointClassesInUse &) = delete;
    TJointClassesInUse &operator=(const TJointClassesInUse &) = delete;
};

}
