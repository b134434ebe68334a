#pragma once
// The scene as undo and redo must give it back, and where two such states first differ.
#include "geometry/D3DMath.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tour_scene_state {
// What undo and redo must give back: every node of the scene (the walls' own node aside) by
// key, in order, with its local matrix, and each leaf's drawn materials and world box.
struct TSceneState {
    struct TNode {
        uint32_t Key;
        QString Name;
        std::array<float, 16> Matrix;
        QStringList Materials;
        D3DVECTOR Low, High;
    };
    std::vector<TNode> Nodes;
};

inline std::string Difference(const TSceneState &a, const TSceneState &b)
{
    if (a.Nodes.size() != b.Nodes.size()) return "node count " + std::to_string(a.Nodes.size()) + " / " + std::to_string(b.Nodes.size());
    for (std::size_t i = 0; i < a.Nodes.size(); ++i) {
        const TSceneState::TNode &p = a.Nodes[i], &q = b.Nodes[i];
        const std::string at = p.Name.toStdString() + " (" + std::to_string(p.Key) + ")";
        if (p.Key != q.Key) return at + ": key " + std::to_string(q.Key);
        for (int k = 0; k < 16; ++k)
            if (std::fabs(p.Matrix[size_t(k)] - q.Matrix[size_t(k)]) > 1e-4f)
                return at + ": matrix " + std::to_string(k) + " " + std::to_string(p.Matrix[size_t(k)]) + " / " + std::to_string(q.Matrix[size_t(k)]);
        if (p.Materials != q.Materials) return at + ": materials " + p.Materials.join(',').toStdString() + " / " + q.Materials.join(',').toStdString();
        for (const auto &[u, v] : {std::pair(p.Low, q.Low), std::pair(p.High, q.High)})
            if (std::fabs(u.x - v.x) > 1e-4f || std::fabs(u.y - v.y) > 1e-4f || std::fabs(u.z - v.z) > 1e-4f)
                return at + ": box " + std::to_string(u.x) + "," + std::to_string(u.y) + "," + std::to_string(u.z) + " / " +
                       std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
    }
    return {};
}
}  // namespace tour_scene_state
