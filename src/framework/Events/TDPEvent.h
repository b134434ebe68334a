#pragma once
// Multicast events: an owner raises an event and every subscriber is called in the order of
// falling priority. A subscriber with the same identity replaces the old one; an equal non-zero
// priority is refused; removal during a raise is deferred; a boolean closure returning true
// stops the raise; a locked event is not raised at all.
#include "framework/Error.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace Events {

// What makes two subscribers the same subscription: the code and the object it is called on.
struct TIdentity {
    std::array<unsigned char, 16> Code{};
    const void *Object = nullptr;
    bool operator==(const TIdentity &) const = default;
};

[[noreturn]] void ThrowPriorityTaken(uint32_t priority);

// A subscription that ends itself when the link is dropped or reset. It may outlive its event:
// it then ends nothing. Move-only; a default link holds no subscription.
class TLink {
public:
    TLink() = default;
    TLink(std::function<void()> end, std::weak_ptr<const void> event) : FEnd(std::move(end)), FEvent(std::move(event)) {}
    TLink(TLink &&other) noexcept : FEnd(std::move(other.FEnd)), FEvent(std::move(other.FEvent)) { other.FEnd = nullptr; }
    TLink &operator=(TLink &&other) noexcept
    {
        if (this != &other) {
            Reset();
            FEnd = std::move(other.FEnd);
            FEvent = std::move(other.FEvent);
            other.FEnd = nullptr;
        }
        return *this;
    }
    TLink(const TLink &) = delete;
    TLink &operator=(const TLink &) = delete;
    ~TLink() { Reset(); }

    void Reset()
    {
        auto end = std::move(FEnd);
        FEnd = nullptr;
        if (end && !FEvent.expired()) end();
        FEvent.reset();
    }
    bool Connected() const { return FEnd && !FEvent.expired(); }

private:
    std::function<void()> FEnd;
    std::weak_ptr<const void> FEvent;
};

template <class... Args>
class TPEvent {
public:
    class TAPrEvent {
    public:
        explicit TAPrEvent(uint32_t priority) : FPriority(priority) {}
        virtual ~TAPrEvent() = default;
        // Calls the target unless locked; true stops the raise.
        virtual bool Call(Args... args) = 0;
        virtual TIdentity Identity() const = 0;
        void Lock() { ++FLock; }
        void Unlock()
        {
            NK_CHECK_TEXT(FLock != 0, "FLock!=0");
            --FLock;
        }
        uint32_t Priority() const { return FPriority; }
        bool Locked() const { return FLock > 0; }

    protected:
        uint32_t FPriority;
        int32_t FLock = 0;
    };

    // A plain function.
    class TPrEvent : public TAPrEvent {
    public:
        using Function = void (*)(Args...);
        explicit TPrEvent(Function f, uint32_t priority = 0) : TAPrEvent(priority), FFunction(f) {}
        bool Call(Args... args) override
        {
            if (!this->Locked()) FFunction(args...);
            return false;
        }
        TIdentity Identity() const override
        {
            TIdentity id;
            std::memcpy(id.Code.data(), &FFunction, sizeof FFunction);
            return id;
        }

    private:
        Function FFunction;
    };

    // A method of an object, returning nothing.
    template <class O>
    class TPrEventClosure : public TAPrEvent {
    public:
        using Method = void (O::*)(Args...);
        TPrEventClosure(O *object, Method m, uint32_t priority = 0) : TAPrEvent(priority), FObject(object), FMethod(m) {}
        bool Call(Args... args) override
        {
            if (!this->Locked()) (FObject->*FMethod)(args...);
            return false;
        }
        TIdentity Identity() const override { return MethodIdentity(FObject, FMethod); }

    private:
        O *FObject;
        Method FMethod;
    };

    // A method of an object returning true to stop the raise.
    template <class O>
    class TPrEventClosureBool : public TAPrEvent {
    public:
        using Method = bool (O::*)(Args...);
        TPrEventClosureBool(O *object, Method m, uint32_t priority = 0)
            : TAPrEvent(priority), FObject(object), FMethod(m) {}
        bool Call(Args... args) override { return this->Locked() ? false : (FObject->*FMethod)(args...); }
        TIdentity Identity() const override { return MethodIdentity(FObject, FMethod); }

    private:
        O *FObject;
        Method FMethod;
    };

    // Any callable, identified by an owner address and a tag of the caller's choosing.
    class TPrEventFunctor : public TAPrEvent {
    public:
        TPrEventFunctor(const void *owner, uint32_t tag, std::function<bool(Args...)> f, uint32_t priority = 0)
            : TAPrEvent(priority), FOwner(owner), FTag(tag), FFunction(std::move(f)) {}
        bool Call(Args... args) override { return this->Locked() ? false : FFunction(args...); }
        TIdentity Identity() const override
        {
            TIdentity id;
            std::memcpy(id.Code.data(), &FTag, sizeof FTag);
            id.Object = FOwner;
            return id;
        }

    private:
        const void *FOwner;
        uint32_t FTag;
        std::function<bool(Args...)> FFunction;
    };

    TPEvent() = default;
    TPEvent(const TPEvent &) = delete;
    TPEvent &operator=(const TPEvent &) = delete;

    // Takes ownership. Raises NkError when another subscriber holds the same non-zero priority.
    void Connect(TAPrEvent *subscriber)
    {
        std::shared_ptr<TAPrEvent> added(subscriber);
        const TIdentity id = added->Identity();
        const uint32_t priority = added->Priority();
        std::size_t place = FList.size();
        bool placed = false;
        for (std::size_t i = 0; i < FList.size();) {
            if (FList[i]->Identity() == id) {
                FList[i]->Lock(); // a raise under way must not call the replaced subscriber
                FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (priority != 0 && FList[i]->Priority() == priority) ThrowPriorityTaken(priority);
            if (!placed && FList[i]->Priority() < priority) {
                place = i;
                placed = true;
            }
            ++i;
        }
        if (!placed) place = FList.size();
        FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(place), std::move(added));
    }
    template <class O> void Connect(O *object, void (O::*m)(Args...), uint32_t priority = 0)
    {
        Connect(new TPrEventClosure<O>(object, m, priority));
    }
    template <class O> void Connect(O *object, bool (O::*m)(Args...), uint32_t priority = 0)
    {
        Connect(new TPrEventClosureBool<O>(object, m, priority));
    }
    void Connect(void (*f)(Args...), uint32_t priority = 0) { Connect(new TPrEvent(f, priority)); }

    // A listener held by the link returned: dropping the link ends the subscription.
    [[nodiscard]] TLink Subscribe(std::function<void(Args...)> listener, uint32_t priority = 0)
    {
        return SubscribeStopping(
            [listener = std::move(listener)](Args... args) {
                listener(args...);
                return false;
            },
            priority);
    }
    // A listener that may stop the raise by answering true (a veto: Fire then answers true).
    [[nodiscard]] TLink SubscribeStopping(std::function<bool(Args...)> listener, uint32_t priority = 0)
    {
        auto *subscriber = new TPrEventFunctor(FAlive.get(), ++FLastTag, std::move(listener), priority);
        const TIdentity id = subscriber->Identity();
        Connect(subscriber);
        return TLink([this, id] { Disconnect(id); }, FAlive);
    }

    // Ends the subscription with the probe's identity (the probe is consumed). Deferred while raising.
    bool Disconnect(TAPrEvent *probe)
    {
        std::unique_ptr<TAPrEvent> owned(probe);
        return Disconnect(owned->Identity());
    }
    template <class O> bool Disconnect(O *object, void (O::*m)(Args...)) { return Disconnect(MethodIdentity(object, m)); }
    template <class O> bool Disconnect(O *object, bool (O::*m)(Args...)) { return Disconnect(MethodIdentity(object, m)); }
    bool Disconnect(const TIdentity &id)
    {
        const auto it = Find(id);
        if (it == FList.end()) return false;
        if (FCtCall > 0) {
            FRemoved.push_back(id);
            (*it)->Lock();
            return true;
        }
        FList.erase(it);
        return true;
    }

    void SuspendHandler(TAPrEvent *probe)
    {
        std::unique_ptr<TAPrEvent> owned(probe);
        const auto it = Find(owned->Identity());
        if (it != FList.end()) (*it)->Lock();
    }
    void ResumeHandler(TAPrEvent *probe)
    {
        std::unique_ptr<TAPrEvent> owned(probe);
        const auto it = Find(owned->Identity());
        if (it != FList.end()) (*it)->Unlock();
    }
    template <class M> void SuspendHandler(auto *object, M m) { SuspendHandler(MakeProbe(object, m)); }
    template <class M> void ResumeHandler(auto *object, M m) { ResumeHandler(MakeProbe(object, m)); }

    // True when the event is locked or a subscriber stopped the raise.
    bool Fire(Args... args)
    {
        if (FLock > 0) return true;
        // Nobody to call and no removal waiting: the raise below would do nothing.
        if (FList.empty() && FRemoved.empty()) return false;
        // Subscribers connected during the raise wait for the next one; those replaced or
        // removed meanwhile are locked and skipped.
        const std::vector<std::shared_ptr<TAPrEvent>> snapshot = FList;
        ++FCtCall;
        TRaiseGuard guard{*this};
        try {
            for (const auto &s : snapshot)
                if (s->Call(args...)) return true;
        } catch (const NkError &) {
            throw;
        } catch (const std::exception &e) {
            throw NkError(QString::fromUtf8(e.what()));
        } catch (...) {
            throw NkError(QString());
        }
        return false;
    }

    void Lock() { ++FLock; }
    void Unlock()
    {
        // Checked before the change, so an unbalanced call leaves the event as it was.
        NK_CHECK_TEXT(FLock - 1 >= 0, "FLock >=0");
        --FLock;
    }
    bool IsLocked() const { return FLock > 0; }
    bool IsRaising() const { return FCtCall > 0; }
    std::size_t Count() const { return FList.size(); }

private:
    template <class O, class M> static TIdentity MethodIdentity(O *object, M m)
    {
        static_assert(sizeof(M) <= sizeof(TIdentity::Code), "method pointer too large");
        TIdentity id;
        std::memcpy(id.Code.data(), &m, sizeof m);
        id.Object = object;
        return id;
    }
    template <class O> static TAPrEvent *MakeProbe(O *object, void (O::*m)(Args...)) { return new TPrEventClosure<O>(object, m); }
    template <class O> static TAPrEvent *MakeProbe(O *object, bool (O::*m)(Args...)) { return new TPrEventClosureBool<O>(object, m); }

    auto Find(const TIdentity &id)
    {
        for (auto it = FList.begin(); it != FList.end(); ++it)
            if ((*it)->Identity() == id) return it;
        return FList.end();
    }

    // Ends a raise, also when a subscriber failed: the event never stays in the raising state.
    struct TRaiseGuard {
        TPEvent &Event;
        ~TRaiseGuard()
        {
            --Event.FCtCall;
            if (Event.FCtCall != 0) return;
            std::vector<TIdentity> removed;
            removed.swap(Event.FRemoved);
            for (const TIdentity &id : removed) Event.Disconnect(id);
        }
    };

    std::vector<std::shared_ptr<TAPrEvent>> FList;
    int32_t FLock = 0;
    uint32_t FCtCall = 0;
    std::vector<TIdentity> FRemoved;
    // The links' identity owner and their sign that the event still exists.
    std::shared_ptr<const char> FAlive = std::make_shared<const char>('\0');
    uint32_t FLastTag = 0;
};

// Arity-named forms, as the rest of the program spells them.
namespace _1_ { template <class A> using TPEvent = Events::TPEvent<A>; }
namespace _2_ { template <class A, class B> using TPEvent = Events::TPEvent<A, B>; }
namespace _3_ { template <class A, class B, class C> using TPEvent = Events::TPEvent<A, B, C>; }
namespace _4_ { template <class A, class B, class C, class D> using TPEvent = Events::TPEvent<A, B, C, D>; }

}
