#pragma once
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

// The events of one application; shared so that a registration can tell whether it is gone.
using TEngineEventList = std::vector<std::shared_ptr<EE_Unknown>>;

// A registered event: taken off the application's list when the link goes, unless the
// application went first (then there is nothing left to take off).
class TEngineEventLink {
public:
    TEngineEventLink() = default;
    TEngineEventLink(const std::shared_ptr<TEngineEventList> &list, const EE_Unknown *event) : FList(list), FEvent(event) {}
    TEngineEventLink(TEngineEventLink &&other) noexcept { *this = std::move(other); }
    TEngineEventLink &operator=(TEngineEventLink &&other) noexcept
    {
        if (this != &other) {
            Remove();
            FList = std::move(other.FList);
            FEvent = std::exchange(other.FEvent, nullptr);
        }
        return *this;
    }
    TEngineEventLink(const TEngineEventLink &) = delete;
    TEngineEventLink &operator=(const TEngineEventLink &) = delete;
    ~TEngineEventLink() { Remove(); }
    void Remove()
    {
        if (const auto list = FList.lock())
            std::erase_if(*list, [this](const std::shared_ptr<EE_Unknown> &e) { return e.get() == FEvent; });
        FList.reset();
        FEvent = nullptr;
    }
    // The application this event was registered with is still there.
    bool Live() const { return !FList.expired(); }

private:
    std::weak_ptr<TEngineEventList> FList;
    const EE_Unknown *FEvent = nullptr;
};
