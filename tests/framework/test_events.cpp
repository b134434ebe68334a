#include "framework/Events/TDPEvent.h"

#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>
#include <string>

namespace {
using TEvent = Events::_1_::TPEvent<std::string &>;

struct TListener {
    std::string Tag;
    TEvent *Event = nullptr;
    bool Stop = false;
    bool DisconnectSelf = false;
    void Append(std::string &log) { log += Tag; }
    bool AppendBool(std::string &log)
    {
        log += Tag;
        if (DisconnectSelf) Event->Disconnect(this, &TListener::AppendBool);
        return Stop;
    }
};
}

TEST(Events, OrderByFallingPriority)
{
    TEvent ev;
    TListener a{"0"}, b{"10"}, c{"3"}, d{"0b"};
    ev.Connect(&a, &TListener::Append, 0);
    ev.Connect(&b, &TListener::Append, 10);
    ev.Connect(&c, &TListener::Append, 3);
    ev.Connect(&d, &TListener::Append, 0);
    std::string log;
    EXPECT_FALSE(ev.Fire(log));
    EXPECT_EQ(log, "1030" "0b");
}

TEST(Events, SameIdentityReplacesAndTakenPriorityRefused)
{
    TEvent ev;
    TListener a{"a"}, b{"b"};
    ev.Connect(&a, &TListener::Append, 0);
    ev.Connect(&b, &TListener::Append, 5);
    ev.Connect(&a, &TListener::Append, 9); // replaces, takes its new place
    EXPECT_EQ(ev.Count(), 2u);
    std::string log;
    ev.Fire(log);
    EXPECT_EQ(log, "ab");

    TListener c{"c"};
    try {
        ev.Connect(&c, &TListener::Append, 5);
        FAIL();
    } catch (const NkError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Приоритет события № 5 уже занят"));
    }
    EXPECT_EQ(ev.Count(), 2u);
    EXPECT_FALSE(ev.Disconnect(&c, &TListener::Append));
}

TEST(Events, LocksStopsAndSuspension)
{
    TEvent ev;
    TListener a{"a"}, b{"b"}, c{"c"};
    ev.Connect(&a, &TListener::Append, 3);
    ev.Connect(&b, &TListener::AppendBool, 2);
    ev.Connect(&c, &TListener::Append, 1);
    std::string log;
    ev.Lock();
    EXPECT_TRUE(ev.Fire(log));
    EXPECT_EQ(log, "");
    ev.Unlock();
    EXPECT_THROW(ev.Unlock(), NkBrokenCondition);

    b.Stop = true;
    EXPECT_TRUE(ev.Fire(log));
    EXPECT_EQ(log, "ab");

    b.Stop = false;
    log.clear();
    ev.SuspendHandler(&a, &TListener::Append);
    ev.SuspendHandler(&a, &TListener::Append);
    ev.Fire(log);
    ev.ResumeHandler(&a, &TListener::Append);
    ev.Fire(log);
    ev.ResumeHandler(&a, &TListener::Append);
    ev.Fire(log);
    EXPECT_EQ(log, "bc" "bc" "abc");
}

TEST(Events, RemovalDuringRaiseIsDeferred)
{
    TEvent ev;
    TListener a{"a"}, b{"b"};
    b.Event = &ev;
    b.DisconnectSelf = true;
    ev.Connect(&b, &TListener::AppendBool, 2);
    ev.Connect(&a, &TListener::Append, 1);

    // b disconnects itself; a nested raise from a does not call b again.
    struct TNested {
        TEvent *Event;
        int Depth = 0;
        void Raise(std::string &log)
        {
            if (Depth++ == 0) {
                EXPECT_EQ(Event->Count(), 3u); // b is still listed while the raise goes on
                Event->Fire(log);
            }
        }
    } nested{&ev};
    ev.Connect(&nested, &TNested::Raise, 0);
    std::string log;
    ev.Fire(log);
    EXPECT_EQ(log, "ba" "a");
    EXPECT_EQ(ev.Count(), 2u);
    EXPECT_FALSE(ev.IsRaising());
}

TEST(Events, FailingSubscriberEndsTheRaise)
{
    TEvent ev;
    TListener b{"b"};
    b.Event = &ev;
    b.DisconnectSelf = true;
    ev.Connect(&b, &TListener::AppendBool, 9);
    ev.Connect(new TEvent::TPrEventFunctor(&ev, 1, [](std::string &) -> bool { throw std::runtime_error("x"); }, 5));
    TListener c{"c"};
    ev.Connect(&c, &TListener::Append, 1);
    std::string log;
    try {
        ev.Fire(log);
        FAIL();
    } catch (const NkError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("x")); // a standard failure keeps its text
    }
    EXPECT_EQ(log, "b");
    EXPECT_FALSE(ev.IsRaising());
    EXPECT_EQ(ev.Count(), 2u); // b's deferred removal was carried out
}

TEST(Events, FailuresOfEveryKindArriveAsTheProgramsError)
{
    struct TCase {
        std::function<void()> Throw;
        QString Message;
    };
    const TCase cases[] = {
        {[] { throw NkError(QStringLiteral("своя")); }, QStringLiteral("своя")},
        {[] { throw std::out_of_range("index 7"); }, QStringLiteral("index 7")},
        {[] { throw 42; }, QString()},  // nothing to tell
    };
    for (const TCase &c : cases) {
        TEvent ev;
        ev.Connect(new TEvent::TPrEventFunctor(&ev, 1, [&](std::string &) -> bool { c.Throw(); return false; }, 5));
        std::string log;
        try {
            ev.Fire(log);
            ADD_FAILURE() << c.Message.toStdString();
        } catch (const NkError &e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

TEST(Events, ConnectDuringRaiseWaitsForNextRaise)
{
    TEvent ev;
    TListener late{"L"};
    bool connected = false;
    ev.Connect(new TEvent::TPrEventFunctor(&ev, 1, [&](std::string &log) {
        log += "f";
        if (!connected) {
            connected = true;
            ev.Connect(&late, &TListener::Append, 0);
        }
        return false;
    }));
    std::string log;
    ev.Fire(log);
    ev.Fire(log);
    EXPECT_EQ(log, "f" "fL");
}

TEST(Events, ALoneSubscriberMayLeaveOrBeReplacedWhileRaised)
{
    // It leaves: listed until the raise ends, and a nested raise does not call it again.
    TEvent ev;
    int depth = 0;
    ev.Connect(new TEvent::TPrEventFunctor(&ev, 1, [&](std::string &log) {
        log += "x";
        ev.Disconnect(Events::TIdentity{{1}, &ev});
        EXPECT_EQ(ev.Count(), 1u);
        if (depth++ == 0) ev.Fire(log);
        return false;
    }));
    std::string log;
    EXPECT_FALSE(ev.Fire(log));
    EXPECT_EQ(log, "x");
    EXPECT_EQ(ev.Count(), 0u);
    EXPECT_FALSE(ev.IsRaising());

    // It is replaced by a subscriber of its identity: it finishes its own call with what it
    // holds, and the next raise calls the replacement.
    TEvent other;
    const std::string mark = "first";
    other.Connect(new TEvent::TPrEventFunctor(&other, 1, [&other, mark](std::string &log) {
        other.Connect(new TEvent::TPrEventFunctor(&other, 1, [](std::string &l) { return l += "+", false; }));
        log += mark;
        return true;
    }));
    log.clear();
    EXPECT_TRUE(other.Fire(log));
    EXPECT_FALSE(other.Fire(log));
    EXPECT_EQ(log, "first+");
    EXPECT_EQ(other.Count(), 1u);
}

TEST(Events, AnEventWithoutSubscribersIsRaisedAsAnyOther)
{
    struct TCase {
        const char *Name;
        std::function<void(TEvent &, TListener &)> Prepare;
        bool Stopped;
    };
    const TCase cases[] = {
        {"never connected", [](TEvent &, TListener &) {}, false},
        {"connected and left", [](TEvent &ev, TListener &a) {
             ev.Connect(&a, &TListener::Append, 0);
             ev.Disconnect(&a, &TListener::Append);
         }, false},
        {"locked", [](TEvent &ev, TListener &) { ev.Lock(); }, true},
        {"left while raised", [](TEvent &ev, TListener &a) {
             a.Event = &ev;
             a.DisconnectSelf = true;
             ev.Connect(&a, &TListener::AppendBool, 0);
             std::string log;
             ev.Fire(log);
         }, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TEvent ev;
        TListener a{"a"};
        c.Prepare(ev, a);
        std::string log;
        EXPECT_EQ(ev.Fire(log), c.Stopped);
        EXPECT_EQ(log, "");
        EXPECT_FALSE(ev.IsRaising());
        EXPECT_EQ(ev.Count(), 0u);
        // The event stays usable: the next subscriber is called.
        if (ev.IsLocked()) ev.Unlock();
        TListener b{"b"};
        ev.Connect(&b, &TListener::Append, 0);
        EXPECT_FALSE(ev.Fire(log));
        EXPECT_EQ(log, "b");
    }

    // An empty event raised inside another's raise leaves the outer raise and its deferred
    // removal as they were.
    TEvent outer, empty;
    TListener self{"s"};
    self.Event = &outer;
    self.DisconnectSelf = true;
    outer.Connect(&self, &TListener::AppendBool, 2);
    outer.Connect(new TEvent::TPrEventFunctor(&outer, 1, [&](std::string &log) {
        EXPECT_FALSE(empty.Fire(log));
        EXPECT_TRUE(outer.IsRaising());
        EXPECT_EQ(outer.Count(), 2u);
        log += "f";
        return false;
    }));
    std::string log;
    EXPECT_FALSE(outer.Fire(log));
    EXPECT_EQ(log, "sf");
    EXPECT_EQ(outer.Count(), 1u);
}

// A link ends its subscription when dropped, reset or replaced; a link dropped during a raise
// ends it after the raise; a link outliving its event ends nothing; a stopping listener's veto
// reaches the raiser.
TEST(Events, ALinkEndsItsSubscriptionWhenDroppedAndMayOutliveItsEvent)
{
    using TEvent = Events::TPEvent<std::string &>;
    TEvent ev;
    std::string log;
    {
        Events::TLink a = ev.Subscribe([](std::string &s) { s += "a"; });
        Events::TLink b = ev.Subscribe([](std::string &s) { s += "b"; }, 1);
        EXPECT_EQ(ev.Count(), 2u);
        EXPECT_FALSE(ev.Fire(log));
        EXPECT_EQ(log, "ba"); // the higher priority first
        Events::TLink moved = std::move(a);
        EXPECT_FALSE(a.Connected());
        EXPECT_TRUE(moved.Connected());
        b = Events::TLink(); // replaced by an empty link: b's subscription ends
        EXPECT_EQ(ev.Count(), 1u);
        log.clear();
        ev.Fire(log);
        EXPECT_EQ(log, "a");
    }
    EXPECT_EQ(ev.Count(), 0u);

    // Dropped while raised: the rest of this raise skips it, the next has it no more.
    std::vector<Events::TLink> links;
    links.push_back(ev.Subscribe([&](std::string &s) {
        s += "x";
        links.clear();
    }, 2));
    links.push_back(ev.Subscribe([](std::string &s) { s += "y"; }, 1));
    log.clear();
    EXPECT_FALSE(ev.Fire(log));
    EXPECT_EQ(log, "x");
    EXPECT_EQ(ev.Count(), 0u);

    // A veto stops the raise and answers true.
    Events::TLink veto = ev.SubscribeStopping([](std::string &s) { return s == "no"; });
    log = "no";
    EXPECT_TRUE(ev.Fire(log));
    log = "yes";
    EXPECT_FALSE(ev.Fire(log));

    // The event goes first: the link, dropped later, ends nothing.
    Events::TLink late;
    {
        TEvent shortLived;
        late = shortLived.Subscribe([](std::string &) {});
        EXPECT_TRUE(late.Connected());
    }
    EXPECT_FALSE(late.Connected());
    late.Reset();
}
