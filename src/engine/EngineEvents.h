#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Engine events fired around the render of each view.
class EE_Unknown {
public:
    virtual ~EE_Unknown() = default;
    virtual void Fire() = 0;
};
class EE_BeforeRendering : public EE_Unknown {};
class EE_AfterRendering : public EE_Unknown {};

// The events of one application.
using TEngineEventList = std::vector<std::shared_ptr<EE_Unknown>>;

// A registration with an application (an engine event, a paint handler): undone when the link
// goes, unless the application went first (then there is nothing left to undo).
class TEngineLink {
public:
    TEngineLink() = default;
    TEngineLink(std::weak_ptr<const void> life, std::function<void()> undo) : FLife(std::move(life)), FUndo(std::move(undo)) {}
    TEngineLink(TEngineLink &&other) noexcept { *this = std::move(other); }
    TEngineLink &operator=(TEngineLink &&other) noexcept
    {
        if (this != &other) {
            Remove();
            FLife = std::move(other.FLife);
            FUndo = std::exchange(other.FUndo, nullptr);
        }
        return *this;
    }
    TEngineLink(const TEngineLink &) = delete;
    TEngineLink &operator=(const TEngineLink &) = delete;
    ~TEngineLink() { Remove(); }
    void Remove()
    {
        if (Live() && FUndo) FUndo();
        FLife.reset();
        FUndo = nullptr;
    }
    // The application this was registered with is still there.
    bool Live() const { return !FLife.expired(); }

private:
    std::weak_ptr<const void> FLife;
    std::function<void()> FUndo;
};
