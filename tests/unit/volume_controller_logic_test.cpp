// The controller's binding rules, result codes and serialisation, against devices held in
// memory.
#include "volume/volume_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kelvaro {
namespace {

constexpr long kNotFound = static_cast<long>(0x80070490u);
constexpr long kFail = static_cast<long>(0x80004005u);
constexpr long kInvalidArg = static_cast<long>(0x80070057u);
constexpr long kServiceNotRunning = static_cast<long>(0x88890010u);  // AUDCLNT_E_SERVICE_NOT_RUNNING
constexpr long kRpcUnavailable = static_cast<long>(0x800706BAu);     // RPC_S_SERVER_UNAVAILABLE

struct LevelSet {
    std::string device;
    float level;
};

// One device of the in-memory world; `gone` makes its bound endpoints report the device
// invalidated.
struct MemoryDevice {
    std::string name;
    float level = 0.5f;
    bool gone = false;
    long readResult = 0;  // non-zero: reads fail with it
    long setResult = 0;   // returned by sets (which still apply)
    long refuseSets = 0;  // non-zero: sets fail with it and change nothing
};

// Everything the test sees and steers; outlives the controller.
struct World {
    std::mutex m;
    MemoryDevice a{"A"}, b{"B"};
    MemoryDevice* defaultDevice = &a;  // null: no device
    long bindFailure = 0;              // non-zero: BindDefault fails with it
    std::vector<long> bindResults;     // taken one per binding before anything else
    std::atomic<bool> stale{false};
    int binds = 0, closes = 0, renewals = 0;
    std::vector<std::string> log;  // binds, releases, close, in order
    std::vector<LevelSet> sets;
    std::function<void(World&)> afterBind;  // runs once, right after the next binding attempt
    std::function<void(World&)> afterRead;  // runs once, right after the next successful read
    int failReads = 0;                      // the next this many reads fail with kFail
    bool defaultUntold = false;             // DefaultDeviceId cannot tell the default
    int defaultAsks = 0;                    // DefaultDeviceId calls
};

class MemoryEndpoint final : public AudioEndpoint {
public:
    MemoryEndpoint(World& w, MemoryDevice& d) : w_(w), d_(d) {}
    ~MemoryEndpoint() override {
        std::lock_guard<std::mutex> lock(w_.m);
        w_.log.push_back("release " + d_.name);
    }
    long GetMasterLevel(float& level) override {
        return Use([&] {
            if (w_.failReads > 0) {
                --w_.failReads;
                return kFail;
            }
            if (d_.readResult) return d_.readResult;
            level = d_.level;
            if (auto after = std::exchange(w_.afterRead, nullptr)) after(w_);
            return 0L;
        });
    }
    long SetMasterLevel(float level) override {
        return Use([&] {
            if (d_.refuseSets) return d_.refuseSets;
            d_.level = level;
            w_.sets.push_back({d_.name, level});
            return d_.setResult;
        });
    }
    std::wstring DeviceId() const override { return std::wstring(d_.name.begin(), d_.name.end()); }

private:
    template <typename F>
    long Use(F f) {
        std::lock_guard<std::mutex> lock(w_.m);
        if (d_.gone) return kDeviceInvalidated;
        return f();
    }
    World& w_;
    MemoryDevice& d_;
};

class MemorySource final : public AudioEndpointSource {
public:
    explicit MemorySource(World& w) : w_(w) {}
    long BindDefault(std::unique_ptr<AudioEndpoint>& endpoint) override {
        std::lock_guard<std::mutex> lock(w_.m);
        ++w_.binds;
        const long r = Bind(endpoint);
        if (auto after = std::exchange(w_.afterBind, nullptr)) after(w_);
        return r;
    }
    bool TakeStale() override { return w_.stale.exchange(false); }
    std::wstring DefaultDeviceId() override {
        std::lock_guard<std::mutex> lock(w_.m);
        ++w_.defaultAsks;
        if (w_.defaultUntold || !w_.defaultDevice) return {};
        return std::wstring(w_.defaultDevice->name.begin(), w_.defaultDevice->name.end());
    }
    void Renew() override {
        std::lock_guard<std::mutex> lock(w_.m);
        ++w_.renewals;
        w_.log.push_back("renew");
    }
    void Close() override {
        std::lock_guard<std::mutex> lock(w_.m);
        ++w_.closes;
        w_.log.push_back("close");
    }

private:
    long Bind(std::unique_ptr<AudioEndpoint>& endpoint) {
        if (!w_.bindResults.empty()) {
            const long r = w_.bindResults.front();
            w_.bindResults.erase(w_.bindResults.begin());
            if (r) return r;
        }
        if (w_.bindFailure) return w_.bindFailure;
        if (!w_.defaultDevice) return kNotFound;
        w_.log.push_back("bind " + w_.defaultDevice->name);
        endpoint = std::make_unique<MemoryEndpoint>(w_, *w_.defaultDevice);
        return 0;
    }
    World& w_;
};

class VolumeControllerLogic : public ::testing::Test {
protected:
    VolumeControllerLogic() : controller(std::make_unique<VolumeController>(std::make_unique<MemorySource>(w))) {}

    World w;
    std::unique_ptr<VolumeController> controller;
};

// The two operations as the program's callers see them, with the result they give when
// nothing can be bound.
struct Operation {
    const char* name;
    std::function<int64_t(VolumeController&)> run;
    int64_t unbound;
};
const Operation kOperations[] = {
    {"ReadVolume", [](VolumeController& c) { return c.ReadVolume().percent; }, -1},
    {"SetVolume", [](VolumeController& c) { return c.SetMasterVolume(30); }, -1},
};

TEST_F(VolumeControllerLogic, WithoutADeviceEveryOperationFailsAndTriesTheWholeBindingAgain) {
    w.defaultDevice = nullptr;
    EXPECT_EQ(controller->Initialize(), kNotFound);
    int attempts = 1;
    for (const Operation& op : kOperations) {
        EXPECT_EQ(op.run(*controller), op.unbound) << op.name;
        EXPECT_EQ(w.binds, ++attempts) << op.name << ": one new attempt each";
    }
    w.bindFailure = kFail;  // any failing step's code comes back
    EXPECT_EQ(controller->Initialize(), kFail);
    EXPECT_TRUE(w.sets.empty());

    w.bindFailure = 0;
    w.defaultDevice = &w.b;
    w.b.level = 0.57f;
    EXPECT_EQ(controller->ReadVolume().percent, 57);
    EXPECT_EQ(controller->Initialize(), 0);
    EXPECT_EQ(w.binds, attempts + 2);
}

TEST_F(VolumeControllerLogic, ABoundControllerKeepsItsBindingWithoutNewAttempts) {
    ASSERT_EQ(controller->Initialize(), 0);
    for (const Operation& op : kOperations) op.run(*controller);
    w.defaultDevice = &w.b;  // unnoticed: no notification came
    EXPECT_EQ(controller->SetMasterVolume(70), 0);
    EXPECT_EQ(controller->Initialize(), 0);
    EXPECT_EQ(w.binds, 1);
    EXPECT_EQ(w.a.level, 0.7f);
    EXPECT_EQ(w.b.level, 0.5f);
}

TEST_F(VolumeControllerLogic, AStaleBindingIsLetGoAndTheNextOperationBindsTheCurrentDefault) {
    w.a.level = 0.2f;
    w.b.level = 0.8f;
    ASSERT_EQ(controller->ReadVolume().percent, 20);
    w.defaultDevice = &w.b;
    w.stale = true;  // as a default-device notification does
    EXPECT_EQ(controller->ReadVolume().percent, 80);
    EXPECT_EQ(controller->SetMasterVolume(40), 0);
    EXPECT_EQ(w.b.level, 0.4f);
    EXPECT_EQ(w.a.level, 0.2f);
    EXPECT_EQ(w.log, (std::vector<std::string>{"bind A", "release A", "bind B"}));
    EXPECT_EQ(w.binds, 2);

    // Stale while the new default cannot be bound: unbound until it can.
    w.defaultDevice = nullptr;
    w.stale = true;
    EXPECT_EQ(controller->ReadVolume().percent, -1);
    EXPECT_EQ(controller->SetMasterVolume(10), -1);
    w.defaultDevice = &w.a;
    EXPECT_EQ(controller->ReadVolume().percent, 20);
}

// Asked which device is the default, with no notification of a change: a new default is
// bound in place of the device bound, which is let go; the same default, or one that cannot be
// told, keeps the binding; with nothing bound nothing is asked or bound.
TEST_F(VolumeControllerLogic, AskingForTheDefaultBindsANewOneThatNoNotificationToldOf) {
    const struct {
        const char* name;
        std::function<void(World&)> change;  // with A bound, no notification
        bool rebound;
        std::vector<std::string> log;  // after the first "bind A"
        int32_t volumeAfter;
    } cases[] = {
        {"a new default", [](World& w) { w.defaultDevice = &w.b; }, true, {"release A", "bind B"}, 80},
        {"the same default", [](World&) {}, false, {}, 20},
        {"a default that cannot be told", [](World& w) { w.defaultDevice = &w.b; w.defaultUntold = true; },
         false, {}, 20},
        {"no default at all, A still answering", [](World& w) { w.defaultDevice = nullptr; }, false, {}, 20},
        {"a new default that cannot be bound: unbound, bound by the next operation",
         [](World& w) {
             w.defaultDevice = &w.b;
             w.bindResults = {kFail};
         },
         false, {"release A", "bind B"}, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.a.level = 0.2f;
        w.b.level = 0.8f;
        VolumeController controller(std::make_unique<MemorySource>(w));
        EXPECT_FALSE(controller.RebindIfDefaultMoved()) << "nothing bound yet";
        EXPECT_EQ(w.defaultAsks, 0);
        EXPECT_EQ(w.binds, 0) << "asking bound something";
        const VolumeReading fromA = controller.ReadVolume();
        ASSERT_EQ(fromA.percent, 20);
        c.change(w);
        EXPECT_EQ(controller.RebindIfDefaultMoved(), c.rebound);
        EXPECT_EQ(w.defaultAsks, 1);
        EXPECT_EQ(controller.ReadVolume().percent, c.volumeAfter);
        std::vector<std::string> log = c.log;
        log.insert(log.begin(), "bind A");
        EXPECT_EQ(w.log, log);
        // A's level is never carried to the device bound after it.
        controller.ReapplyVolume(fromA);
        EXPECT_EQ(w.b.level, 0.8f);
    }
}

TEST_F(VolumeControllerLogic, AnInvalidatedCallBindsTheNewDefaultAndIsMadeThereOnce) {
    struct Case {
        const char* name;
        std::function<int64_t(VolumeController&)> run;
        int64_t result;
        std::function<bool(const World&)> landedOnB;
    };
    const Case cases[] = {
        {"ReadVolume reads the new default", [](VolumeController& c) { return c.ReadVolume().percent; }, 80,
         [](const World&) { return true; }},
        {"SetVolume sets the new default", [](VolumeController& c) { return c.SetMasterVolume(35); }, 0,
         [](const World& w) { return w.b.level == 0.35f && w.sets.size() == 1 && w.sets[0].device == "B"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.b.level = 0.8f;
        {
            VolumeController controller(std::make_unique<MemorySource>(w));
            ASSERT_EQ(controller.Initialize(), 0);
            w.a.gone = true;  // A vanished before any notification arrived
            w.defaultDevice = &w.b;
            EXPECT_EQ(c.run(controller), c.result);
            EXPECT_TRUE(c.landedOnB(w));
            EXPECT_EQ(w.log, (std::vector<std::string>{"bind A", "release A", "bind B"}));
            controller.ReadVolume().percent;
            EXPECT_EQ(w.binds, 2) << "the new binding is kept";
        }
    }
}

TEST_F(VolumeControllerLogic, AVanishedDeviceNeverReadsAsZero) {
    w.a.level = 0.6f;
    ASSERT_EQ(controller->ReadVolume().percent, 60);
    w.a.gone = true;

    // No device to move to: unbound, -1, and nothing written anywhere.
    w.defaultDevice = nullptr;
    EXPECT_EQ(controller->ReadVolume().percent, -1);
    EXPECT_EQ(controller->SetMasterVolume(0), -1);
    EXPECT_TRUE(w.sets.empty());
    EXPECT_EQ(w.log, (std::vector<std::string>{"bind A", "release A"}));

    // The new default is invalidated too: one retry only (two bindings), then unbound.
    w.b.gone = true;
    w.defaultDevice = &w.b;
    const int bindsBefore = w.binds;
    EXPECT_EQ(controller->ReadVolume().percent, -1);
    EXPECT_EQ(w.binds, bindsBefore + 2);
    EXPECT_EQ(controller->SetMasterVolume(50), kDeviceInvalidated);
    EXPECT_EQ(w.binds, bindsBefore + 4) << "the dead binding was let go";
    EXPECT_TRUE(w.sets.empty());

    w.b.gone = false;
    w.b.level = 0.45f;
    EXPECT_EQ(controller->ReadVolume().percent, 45);
}

TEST_F(VolumeControllerLogic, ADeviceThatVanishesRightAfterBindingIsFollowedToo) {
    w.b.level = 0.8f;
    w.afterBind = [](World& w) {
        w.a.gone = true;
        w.defaultDevice = &w.b;
    };
    EXPECT_EQ(controller->ReadVolume().percent, 80);
    EXPECT_EQ(w.log, (std::vector<std::string>{"bind A", "release A", "bind B"}));
}

TEST_F(VolumeControllerLogic, ADeviceThatVanishesWhileBeingBoundGivesWayToItsSuccessor) {
    struct Case {
        const char* what;
        std::vector<long> bindResults;
        int32_t volume;
        int binds;
    };
    const Case cases[] = {
        {"vanished once: bound again in the same attempt", {kDeviceInvalidated}, 50, 2},
        {"vanished twice: unbound", {kDeviceInvalidated, kDeviceInvalidated}, -1, 2},
        {"any other failure is not repeated", {kFail}, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.bindResults = c.bindResults;
        VolumeController controller(std::make_unique<MemorySource>(w));
        EXPECT_EQ(controller.ReadVolume().percent, c.volume);
        EXPECT_EQ(w.binds, c.binds) << "the successor is bound within the same operation";
    }
}

// A failed read is not a level: unknown and nothing to re-apply. The binding is let go (the
// endpoint may belong to an audio service that is gone), and each later operation binds afresh.
TEST_F(VolumeControllerLogic, AFailedReadIsUnknownAndLetsTheBindingGo) {
    w.a.level = 0.6f;
    int binds = 0;
    for (const long failure : {kFail, kInvalidArg, static_cast<long>(0x80004001u) /* E_NOTIMPL */}) {
        SCOPED_TRACE(testing::Message() << std::hex << failure);
        w.a.readResult = failure;
        const VolumeReading reading = controller->ReadVolume();
        EXPECT_EQ(reading.percent, -1);
        EXPECT_EQ(reading.binding, 0u) << "the binding read from was let go";
        EXPECT_EQ(controller->BoundDevice(), L"");
        EXPECT_EQ(controller->ReadVolume().percent, -1);
        EXPECT_EQ(controller->ReapplyVolume(reading), -1);
        binds += 2;
        EXPECT_EQ(w.binds, binds) << "each of the two reads bound afresh";
    }
    EXPECT_TRUE(w.sets.empty()) << "nothing written while the level was unknown";
    EXPECT_EQ(w.a.level, 0.6f);

    w.a.readResult = 0;
    w.failReads = 1;  // one failure, then the real level
    EXPECT_EQ(controller->ReadVolume().percent, -1);
    const VolumeReading reading = controller->ReadVolume();
    EXPECT_EQ(reading.percent, 60);
    EXPECT_EQ(reading.binding, static_cast<uint64_t>(binds + 2));
    EXPECT_EQ(controller->ReapplyVolume(reading), 0);
    ASSERT_EQ(w.sets.size(), 1u);
    EXPECT_EQ(w.sets[0].device, "A");
    EXPECT_EQ(w.sets[0].level, 0.6f);
    EXPECT_EQ(w.binds, binds + 2);
    EXPECT_EQ(controller->ReadVolume().percent, 60);
    EXPECT_EQ(w.binds, binds + 2) << "a working binding is kept";
    EXPECT_EQ(w.renewals, 0) << "binding never failed: nothing to renew";
    EXPECT_FALSE(controller->RenewIfBindingKeepsFailing());
}

// A set the endpoint refused lets the binding go, whatever the failure (the documentation's
// list of codes is open): the next operation binds afresh and the set lands once the device
// takes it. A vanished device is the one case that moves on within the same call.
TEST_F(VolumeControllerLogic, ARefusedSetLetsTheBindingGoAndTheNextOneBindsAfresh) {
    struct Case {
        const char* name;
        long refusal;
        bool aVanishes;                   // the refusal is A's vanishing: B is the default now
        long result;                      // of the refused SetVolume
        std::vector<std::string> log;     // after it
    };
    const Case cases[] = {
        {"device invalidated", kDeviceInvalidated, true, 0, {"bind A", "release A", "bind B"}},
        {"audio service not running", kServiceNotRunning, false, kServiceNotRunning, {"bind A", "release A"}},
        {"RPC server unavailable", kRpcUnavailable, false, kRpcUnavailable, {"bind A", "release A"}},
        {"E_FAIL", kFail, false, kFail, {"bind A", "release A"}},
        {"a code no list names", static_cast<long>(0x8889FFFFu), false, static_cast<long>(0x8889FFFFu),
         {"bind A", "release A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        VolumeController controller(std::make_unique<MemorySource>(w));
        ASSERT_EQ(controller.ReadVolume().percent, 50);
        if (c.aVanishes) {
            w.a.gone = true;
            w.defaultDevice = &w.b;
        } else {
            w.a.refuseSets = c.refusal;
        }
        EXPECT_EQ(controller.SetMasterVolume(30), c.result);
        EXPECT_EQ(w.log, c.log);
        if (!c.aVanishes) {
            EXPECT_TRUE(w.sets.empty()) << "a refused set changed the level";
            EXPECT_EQ(controller.BoundDevice(), L"") << "the binding was kept";
            // Refused again: bound afresh, let go again; then taken.
            EXPECT_EQ(controller.SetMasterVolume(30), c.refusal);
            EXPECT_EQ(w.binds, 2);
            w.a.refuseSets = 0;
            EXPECT_EQ(controller.SetMasterVolume(30), 0);
            EXPECT_EQ(w.binds, 3);
        }
        const std::string landedOn = c.aVanishes ? "B" : "A";
        ASSERT_FALSE(w.sets.empty());
        EXPECT_EQ(w.sets.back().device, landedOn);
        EXPECT_EQ(w.sets.back().level, 0.3f);
        EXPECT_EQ(controller.BoundDevice(), std::wstring(landedOn.begin(), landedOn.end()));
        EXPECT_EQ(controller.ReadVolume().percent, 30) << "the binding that took the set is kept";
        EXPECT_EQ(w.renewals, 0) << "binding itself never failed";
    }

    // The refresh's re-application refused: let go, and not made anywhere else.
    World w;
    VolumeController controller(std::make_unique<MemorySource>(w));
    const VolumeReading reading = controller.ReadVolume();
    w.a.refuseSets = kServiceNotRunning;
    EXPECT_EQ(controller.ReapplyVolume(reading), kServiceNotRunning);
    EXPECT_EQ(controller.ReapplyVolume(reading), -1) << "the binding it was read from is gone";
    EXPECT_EQ(w.log, (std::vector<std::string>{"bind A", "release A"}));
}

// Binding that fails for another reason than "no device", twice in a row, has the source
// made anew (the enumerator may be a dead service's), once per call at most; then binding
// starts from the new source.
TEST_F(VolumeControllerLogic, BindingThatKeepsFailingRenewsTheSource) {
    w.bindFailure = kRpcUnavailable;
    EXPECT_EQ(controller->ReadVolume().percent, -1);
    EXPECT_FALSE(controller->RenewIfBindingKeepsFailing()) << "one failure is not yet a pattern";
    EXPECT_EQ(controller->SetMasterVolume(40), -1);
    EXPECT_TRUE(controller->RenewIfBindingKeepsFailing());
    EXPECT_EQ(w.renewals, 1);
    EXPECT_FALSE(controller->RenewIfBindingKeepsFailing()) << "renewed again with no failure since";
    EXPECT_EQ(controller->ReadVolume().percent, -1);
    EXPECT_FALSE(controller->RenewIfBindingKeepsFailing());
    EXPECT_EQ(controller->ReadVolume().percent, -1);
    EXPECT_TRUE(controller->RenewIfBindingKeepsFailing());
    EXPECT_EQ(w.renewals, 2);

    // "No device" is an answer of a working service: never a reason to renew, and it breaks
    // a run of failures.
    w.bindFailure = 0;
    w.defaultDevice = nullptr;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(controller->ReadVolume().percent, -1);
    EXPECT_FALSE(controller->RenewIfBindingKeepsFailing());
    w.bindResults = {kServiceNotRunning, kNotFound, kServiceNotRunning};
    for (int i = 0; i < 3; ++i) controller->ReadVolume().percent;
    EXPECT_FALSE(controller->RenewIfBindingKeepsFailing()) << "not in a row";

    // The service back: bound, and a working binding renews nothing.
    w.defaultDevice = &w.a;
    EXPECT_EQ(controller->ReadVolume().percent, 50);
    EXPECT_FALSE(controller->RenewIfBindingKeepsFailing());
    EXPECT_EQ(w.renewals, 2);
    EXPECT_EQ(w.log, (std::vector<std::string>{"renew", "renew", "bind A"}));
}

// What the program's refresh does: read, then set the level read again. Whatever changes
// between the two, the level goes only to the device it came from; a new volume still goes
// to the current default.
TEST_F(VolumeControllerLogic, AReadingIsReappliedOnlyOnTheBindingItCameFrom) {
    struct Case {
        const char* what;
        std::function<void(World&)> between;  // right after the read
        bool readBetween;                     // another refresh reads before the set
        std::vector<std::string> reapplied;   // devices the re-application wrote to
        int32_t result;
        int32_t nextRead;                     // the read after it
    };
    const auto moveToB = [](World& w) { w.defaultDevice = &w.b; };
    const Case cases[] = {
        {"nothing changed", [](World&) {}, false, {"A"}, 0, 30},
        {"default changed, not yet notified: still A's own level on A", moveToB, false, {"A"}, 0, 30},
        {"default changed and notified", [&](World& w) { moveToB(w); w.stale = true; }, false, {}, -1, 64},
        {"device removed, not yet notified", [&](World& w) { moveToB(w); w.a.gone = true; }, false, {},
         kDeviceInvalidated, 64},
        {"device removed and notified", [&](World& w) { moveToB(w); w.a.gone = true; w.stale = true; }, false, {},
         -1, 64},
        {"device removed, and B read meanwhile", [&](World& w) { moveToB(w); w.a.gone = true; }, true, {}, -1, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.a.level = 0.3f;
        w.b.level = 0.64f;
        VolumeController controller(std::make_unique<MemorySource>(w));
        w.afterRead = c.between;
        const VolumeReading reading = controller.ReadVolume();
        ASSERT_EQ(reading.percent, 30);
        ASSERT_EQ(reading.binding, 1u);
        if (c.readBetween) {
            ASSERT_EQ(controller.ReadVolume().percent, 64) << "that read moved to B";
        }
        EXPECT_EQ(controller.ReapplyVolume(reading), c.result);
        std::vector<std::string> written;
        for (const LevelSet& s : w.sets) {
            written.push_back(s.device);
            EXPECT_EQ(s.level, 0.3f);
        }
        EXPECT_EQ(written, c.reapplied);
        EXPECT_EQ(w.b.level, 0.64f) << "B keeps its own level";

        const VolumeReading next = controller.ReadVolume();
        EXPECT_EQ(next.percent, c.nextRead);
        EXPECT_EQ(next.binding == reading.binding, c.nextRead == 30) << "a new binding, a new number";
        // A new volume (typed, or the schedule's target) goes to the current default.
        w.sets.clear();
        EXPECT_EQ(controller.SetMasterVolume(57), 0);
        ASSERT_EQ(w.sets.size(), 1u);
        EXPECT_EQ(w.sets[0].device, c.nextRead == 30 ? "A" : "B");
        EXPECT_EQ(w.sets[0].level, 0.569999992847f);
    }
}

// The reading from before a failed binding names no binding: a device that appears before
// the refresh's set gets nothing, not the unknown level clamped to 0.
TEST_F(VolumeControllerLogic, AnUnknownReadingIsNeverReappliedEvenWhenADeviceAppears) {
    w.defaultDevice = nullptr;
    w.afterBind = [](World& w) { w.defaultDevice = &w.a; };  // inside the read's binding attempt
    const VolumeReading reading = controller->ReadVolume();
    EXPECT_EQ(reading.percent, -1);
    EXPECT_EQ(reading.binding, 0u);
    EXPECT_EQ(controller->ReapplyVolume(reading), -1);
    EXPECT_EQ(w.binds, 1) << "re-applying nothing binds nothing";
    EXPECT_TRUE(w.sets.empty());
    EXPECT_EQ(controller->ReadVolume().percent, 50);
    EXPECT_EQ(w.a.level, 0.5f);

    // Nor is a reading that names a binding other than the one held.
    const VolumeReading forged{50, 7};
    EXPECT_EQ(controller->ReapplyVolume(forged), -1);
    EXPECT_TRUE(w.sets.empty());
}

TEST_F(VolumeControllerLogic, SetMasterVolumeClampsToWholePercents) {
    struct Case {
        int32_t volume;
        float level;
    };
    const Case cases[] = {
        {-5, 0.0f},
        {250, 1.0f},
        {57, 0.569999992847f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        w.sets.clear();
        EXPECT_EQ(controller->SetMasterVolume(c.volume), 0);
        ASSERT_EQ(w.sets.size(), 1u);
        EXPECT_EQ(w.sets[0].level, c.level);
    }
    w.a.setResult = kInvalidArg;
    EXPECT_EQ(controller->SetMasterVolume(40), kInvalidArg) << "the endpoint's result comes back";
}

TEST_F(VolumeControllerLogic, EndingReleasesTheBindingThenClosesTheSourceOnce) {
    ASSERT_EQ(controller->ReadVolume().percent, 50);
    controller.reset();
    EXPECT_EQ(w.log, (std::vector<std::string>{"bind A", "release A", "close"}));
    EXPECT_EQ(w.closes, 1);

    World never;
    { VolumeController unused(std::make_unique<MemorySource>(never)); }
    EXPECT_EQ(never.closes, 1);
    EXPECT_EQ(never.binds, 0) << "construction and destruction bind nothing";
    EXPECT_EQ(never.log, (std::vector<std::string>{"close"}));
}

// The GUI thread reads, re-applies and sets while notifications from another thread mark the
// binding stale and the default moves between two devices: no call goes to a released
// endpoint (MemoryEndpoint would have been destroyed under it), reads give the level of a
// device, and a level read from one device is never written to the other.
TEST_F(VolumeControllerLogic, NotificationsFromAnotherThreadLetTheBindingGoSafely) {
    w.defaultDevice = nullptr;  // starts unbound
    std::atomic<bool> go{false}, done{false};
    int unexpected = 0;
    w.a.level = 0.2f;
    w.b.level = 0.8f;
    std::thread system([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; !done; ++i) {
            {
                std::lock_guard<std::mutex> lock(w.m);
                w.defaultDevice = i % 2 ? &w.a : &w.b;
                // Each device back at a level of its own, which the 50 % sets overwrite: a
                // level read from one device and written to the other is then seen below.
                w.a.level = 0.2f;
                w.b.level = 0.8f;
            }
            w.stale = true;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    go = true;
    // Endpoints let go so far: each is a stale mark heeded (the marks of moves made while this
    // thread did not run count as one).
    const auto releases = [&] {
        std::lock_guard<std::mutex> lock(w.m);
        return std::count_if(w.log.begin(), w.log.end(),
                             [](const std::string& e) { return e.rfind("release ", 0) == 0; });
    };
    // At least 600 operations, and on until three bindings were let go: on a busy machine the
    // other thread may not have run at all during the first 600.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; i < 600 || (releases() < 3 && std::chrono::steady_clock::now() < giveUp); ++i) {
        if (i % 2 == 0) {  // the refresh: read, and set what was read again
            const VolumeReading r = controller->ReadVolume();
            if (r.percent != -1 && r.percent != 20 && r.percent != 50 && r.percent != 80) ++unexpected;
            controller->ReapplyVolume(r);
        } else {
            const int32_t r = controller->SetMasterVolume(50);
            if (r != -1 && r != 0) ++unexpected;
        }
    }
    done = true;
    system.join();
    EXPECT_EQ(unexpected, 0);
    EXPECT_GT(w.binds, 2);
    EXPECT_GE(releases(), 3) << "the binding was not let go while the default moved";
    // Only 50 is set: A's 20 and B's 80 come from reads, and stay on their device.
    for (const LevelSet& s : w.sets) {
        if (s.level == 0.2f || s.level == 0.8f) {
            EXPECT_EQ(s.device, s.level == 0.2f ? "A" : "B");
        }
    }
}

}  // namespace
}  // namespace kelvaro
