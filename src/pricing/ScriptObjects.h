#pragma once
// The wrappers that export scripts receive for scene objects (namespace Script): a wrapper per
// scene node key, made on first request by `BuildScriptScene` and freed all together by
// `FreeScriptObjects`. Scripts see a wrapper only as its handle, a number counted up from 1
// that is never given out twice, so a handle kept over a free names nothing (`Find` gives null)
// instead of freed memory.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CFurnitureNode;
class LightShkaf;
class TInfoFurnitureNode;

namespace Script {

class TScriptObjects;

enum TKind : uint8_t { KindGeometry = 0, KindLight = 1, KindInterior = 2, KindFurniture = 3 };

class TScriptObject {
public:
    virtual ~TScriptObject() = default;
    bool IsSame(const TScriptObject *other) const { return other == this; }
    int32_t Handle() const { return FHandle; }

private:
    friend class TScriptObjects;
    int32_t FHandle = 0;
};

class TVector : public TScriptObject {
public:
    float X = 0, Y = 0, Z = 0;
};

class TMatrix : public TScriptObject {
public:
    float M[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

class TNode : public TScriptObject {
public:
    TNode(TScriptObjects &objects, CFurnitureNode *node);
    virtual void SetMatrix(const TMatrix *m) = 0;
    virtual uint8_t GetKind() const = 0;

    CFurnitureNode *FNode;
    TMatrix *FMatrix1, *FMatrix2;
};

class TLight : public TNode {
public:
    TLight(TScriptObjects &objects, CFurnitureNode *node, LightShkaf *lamp);
    void SetMatrix(const TMatrix *m) override;
    uint8_t GetKind() const override { return KindLight; }

    LightShkaf *FLamp;
    TVector *FVector;
};

class TGeometry : public TNode {
public:
    TGeometry(TScriptObjects &objects, CFurnitureNode *node);
    void SetMatrix(const TMatrix *m) override;
    uint8_t GetKind() const override { return KindGeometry; }

    TVector *FVector1, *FVector2;
};

class TInterior : public TNode {
public:
    using TNode::TNode;
    void SetMatrix(const TMatrix *) override {}
    uint8_t GetKind() const override { return KindInterior; }
};

class TFurniture : public TGeometry {
public:
    using TGeometry::TGeometry;
    void SetMatrix(const TMatrix *) override {}
    uint8_t GetKind() const override { return KindFurniture; }
};

class TGeometryData : public TGeometry {
public:
    TGeometryData(TScriptObjects &objects, CFurnitureNode *node);

    TInfoFurnitureNode *FInfoNode;
};

// The two lists of wrappers: every live object in order of creation (owned), and the node
// wrappers the builder made (searched by key).
class TScriptObjects {
public:
    // What the builder asks the program around it.
    struct THooks {
        // The lamps whose body or target nodes are looked for (empty: none).
        std::function<const std::vector<LightShkaf *> &()> Lamps;
        // Whether the wall list owns the engine mesh of a leaf (walls, floors, openings).
        std::function<bool(CFurnitureNode *leaf)> IsInteriorLeaf;
        // Whether a placed fitting master has this engine key as its node id.
        std::function<bool(int32_t key)> IsFittingKey;
    };

    TScriptObjects() = default;
    explicit TScriptObjects(THooks hooks) : FHooks(std::move(hooks)) {}
    TScriptObjects(const TScriptObjects &) = delete;
    TScriptObjects &operator=(const TScriptObjects &) = delete;

    TNode *BuildScriptScene(CFurnitureNode *node);
    void FreeScriptObjects();
    // The live object of a handle; null for a handle freed or never given.
    TScriptObject *Find(int32_t handle) const;

    // Makes an object and puts it into the list of every object; its place and handle are
    // taken before it is made, so a node stands before the matrices its constructor makes.
    template <class T, class... A> T *Make(A &&...args)
    {
        const std::size_t place = Reserve();
        auto object = std::make_unique<T>(std::forward<A>(args)...);
        T *raw = object.get();
        Fill(place, std::move(object));
        return raw;
    }

    const std::vector<std::unique_ptr<TScriptObject>> &ScriptObjectList() const { return FObjects; }
    const std::vector<TNode *> &ScriptNodeList() const { return FNodes; }

private:
    std::size_t Reserve();
    void Fill(std::size_t place, std::unique_ptr<TScriptObject> object);
    bool IsInteriorNode(CFurnitureNode *node) const;
    bool IsFittingNode(CFurnitureNode *node) const;
    LightShkaf *LampOf(int32_t key) const;

    THooks FHooks;
    std::vector<std::unique_ptr<TScriptObject>> FObjects;
    std::vector<TNode *> FNodes;
    // The handle of the list's first place; the places after it count up from there.
    int32_t FFirstHandle = 1;
};

}
