// The volume controller on Core Audio, as the program uses it, against the tests' own
// audio endpoint (fake_endpoint.dll, loaded through COM in this process).
#include "volume/volume_controller.h"

#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "endpoint_control.h"

namespace kelvaro {
namespace {

using fake_endpoint::Device;
using fake_endpoint::EndpointControl;
using fake_endpoint::ReadChange;
using fake_endpoint::SetRecord;

constexpr int32_t kInvalidArg = static_cast<int32_t>(0x80070057u);
constexpr int32_t kServiceNotRunning = static_cast<int32_t>(0x88890010u);  // AUDCLNT_E_SERVICE_NOT_RUNNING

// One block per test process, named before the first CoCreateInstance here.
EndpointControl& Endpoint() {
    static EndpointControl control = EndpointControl::CreateUnique();
    return control;
}

// True when COM is initialised on the calling thread (leaves the count as it was).
bool ComInitialised() {
    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(hr)) ::CoUninitialize();
    return hr == S_FALSE;
}

// Runs f on a thread of its own, so that its COM state starts from nothing.
template <typename F>
void OnFreshThread(F f) {
    std::thread t(f);
    t.join();
}

// The GUI thread of the program: an OLE single-threaded apartment.
class ControllerOnCoreAudio : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
        Endpoint().Reset();
        const auto c = Endpoint().GetCounters();
        ASSERT_EQ(c.liveObjects, 0) << "an earlier test left objects behind";
        ASSERT_EQ(c.registeredCallbacks, 0);
        start_ = Endpoint().SetCount();
    }
    void TearDown() override { ::OleUninitialize(); }

    std::vector<SetRecord> Sets() const { return Endpoint().SetsSince(start_); }

    std::uint64_t start_ = 0;
};

TEST_F(ControllerOnCoreAudio, SetVolumeThenReadVolumeRoundTrips) {
    const auto before = Endpoint().GetCounters();
    VolumeController controller;
    EXPECT_EQ(controller.SetMasterVolume(57), 0);
    EXPECT_EQ(Endpoint().Level(Device::A), 0.569999992847f);
    const auto sets = Sets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].device, Device::A);
    EXPECT_EQ(sets[0].channel, -1);
    EXPECT_EQ(sets[0].level, 0.569999992847f);
    EXPECT_EQ(controller.ReadVolume().percent, 57);

    // Levels the system reports, read through Core Audio.
    const struct {
        float level;
        int32_t percent;
    } reads[] = {{0.125f, 13}, {0.565f, 56}, {0.005f, 0}, {0.995f, 100}, {1.0f, 100}, {0.0f, 0}};
    for (const auto& r : reads) {
        Endpoint().SetLevel(Device::A, r.level);
        EXPECT_EQ(controller.ReadVolume().percent, r.percent) << r.level;
    }
    const auto c = Endpoint().GetCounters();
    EXPECT_EQ(c.createInstance - before.createInstance, 1) << "one enumerator, kept";
    EXPECT_EQ(c.activate - before.activate, 1) << "bound once";
    EXPECT_EQ(c.registeredCallbacks, 1);
}

TEST_F(ControllerOnCoreAudio, SetMasterVolumeClampsToWholePercents) {
    const struct {
        int32_t volume;
        float level;
    } cases[] = {{-5, 0.0f}, {250, 1.0f}, {40, 0.4f}};
    VolumeController controller;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        const std::uint64_t before = Endpoint().SetCount();
        EXPECT_EQ(controller.SetMasterVolume(c.volume), 0);
        const auto sets = Endpoint().SetsSince(before);
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(sets[0].channel, -1) << "the master level";
        EXPECT_EQ(sets[0].level, c.level);
    }
}

TEST_F(ControllerOnCoreAudio, WithoutADeviceEveryOperationRetriesUntilOneAppears) {
    Endpoint().SetNoDevice(true);
    VolumeController controller;
    const auto before = Endpoint().GetCounters();
    EXPECT_EQ(controller.ReadVolume().percent, -1);
    EXPECT_EQ(controller.SetMasterVolume(30), -1);
    EXPECT_EQ(controller.Initialize(), static_cast<long>(0x80070490u));
    const auto after = Endpoint().GetCounters();
    EXPECT_EQ(after.getDefaultEndpoint - before.getDefaultEndpoint, 3) << "every operation tries again";
    EXPECT_TRUE(Sets().empty());

    Endpoint().SetNoDevice(false);
    Endpoint().SetLevel(Device::A, 0.42f);
    EXPECT_EQ(controller.ReadVolume().percent, 42);
    EXPECT_EQ(controller.SetMasterVolume(43), 0);
    EXPECT_EQ(Endpoint().Level(Device::A), 0.43f);
}

// The device vanishes before its notification arrives: the call on it reports the device
// invalidated, and the operation moves to the new default and is made there.
TEST_F(ControllerOnCoreAudio, RemovedDeviceIsFollowedByTheFailingCall) {
    VolumeController controller;
    ASSERT_EQ(controller.ReadVolume().percent, 50);
    Endpoint().SetLevel(Device::B, 0.3f);
    Endpoint().SetHoldNotifications(true);
    Endpoint().SetRemoved(Device::A, true);
    const auto before = Endpoint().GetCounters();

    // The program's refresh: show the volume, then set it again to what is shown.
    const VolumeReading shown = controller.ReadVolume();
    EXPECT_EQ(shown.percent, 30);
    EXPECT_EQ(Endpoint().GetCounters().getMasterLevel - before.getMasterLevel, 2) << "A failed, B answered";
    EXPECT_EQ(controller.ReapplyVolume(shown), 0) << "read from B, set on B";
    EXPECT_EQ(controller.SetMasterVolume(70), 0);
    Endpoint().SetHoldNotifications(false);

    const auto sets = Sets();
    ASSERT_EQ(sets.size(), 2u);
    for (const SetRecord& s : sets) {
        EXPECT_EQ(s.device, Device::B);
        EXPECT_NE(s.level, 0.0f) << "a vanished device must not be written as 0 to the new one";
    }
    EXPECT_EQ(sets[0].level, 0.3f);
    EXPECT_EQ(Endpoint().Level(Device::B), 0.7f);
}

TEST_F(ControllerOnCoreAudio, RemovedDeviceIsFollowedOnItsNotification) {
    VolumeController controller;
    ASSERT_EQ(controller.ReadVolume().percent, 50);
    Endpoint().SetLevel(Device::B, 0.3f);
    Endpoint().SetRemoved(Device::A, true);
    ASSERT_TRUE(Endpoint().WaitForNotifications());
    const auto before = Endpoint().GetCounters();

    EXPECT_EQ(controller.ReadVolume().percent, 30);
    EXPECT_EQ(Endpoint().GetCounters().getMasterLevel - before.getMasterLevel, 1)
        << "the notification let go of A before any call on it";
    EXPECT_EQ(controller.SetMasterVolume(30), 0);
    const auto sets = Sets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].device, Device::B);
    EXPECT_EQ(sets[0].level, 0.3f);

    // Both gone: unbound, -1; A back: it is the default again.
    Endpoint().SetRemoved(Device::B, true);
    ASSERT_TRUE(Endpoint().WaitForNotifications());
    EXPECT_EQ(controller.ReadVolume().percent, -1);
    Endpoint().SetRemoved(Device::A, false);
    EXPECT_EQ(controller.ReadVolume().percent, 50);
}

TEST_F(ControllerOnCoreAudio, DefaultDeviceChangeIsFollowed) {
    const auto before = Endpoint().GetCounters();
    VolumeController controller;
    ASSERT_EQ(controller.ReadVolume().percent, 50);
    Endpoint().SetLevel(Device::B, 0.3f);

    // Until the notification comes, the bound device (still present) keeps serving.
    Endpoint().SetHoldNotifications(true);
    Endpoint().SetDefault(Device::B);
    EXPECT_EQ(controller.ReadVolume().percent, 50);
    Endpoint().SetHoldNotifications(false);
    ASSERT_TRUE(Endpoint().WaitForNotifications());

    EXPECT_EQ(controller.ReadVolume().percent, 30);
    EXPECT_EQ(controller.SetMasterVolume(80), 0);
    EXPECT_EQ(Endpoint().Level(Device::B), 0.8f);
    EXPECT_EQ(Endpoint().Level(Device::A), 0.5f);

    Endpoint().SetDefault(Device::A);
    ASSERT_TRUE(Endpoint().WaitForNotifications());
    EXPECT_EQ(controller.ReadVolume().percent, 50);
    EXPECT_EQ(Endpoint().GetCounters().createInstance - before.createInstance, 1)
        << "the same enumerator throughout";
}

// A new default that no notification tells of (an audio service restart dropped the
// registration): the bound device keeps serving until the controller asks which device is
// the default, through the enumerator it has; then the new one is bound, and asking again
// while it stays the default binds nothing.
TEST_F(ControllerOnCoreAudio, ADefaultChangedWithoutANotificationIsBoundWhenAskedFor) {
    VolumeController controller;
    ASSERT_EQ(controller.ReadVolume().percent, 50);
    EXPECT_FALSE(controller.RebindIfDefaultMoved()) << "A is the default";
    const auto before = Endpoint().GetCounters();

    Endpoint().SetDefaultUnannounced(Device::B);
    ASSERT_TRUE(Endpoint().WaitForNotifications());
    EXPECT_EQ(controller.ReadVolume().percent, 50) << "told of it, without a notification";
    EXPECT_TRUE(controller.RebindIfDefaultMoved());
    EXPECT_EQ(controller.BoundDevice(), DeviceId(Device::B));
    EXPECT_EQ(controller.ReadVolume().percent, 25);
    EXPECT_FALSE(controller.RebindIfDefaultMoved());
    EXPECT_EQ(controller.SetMasterVolume(30), 0);
    EXPECT_EQ(Endpoint().Level(Device::B), 0.3f);
    EXPECT_EQ(Endpoint().Level(Device::A), 0.5f);

    const auto after = Endpoint().GetCounters();
    EXPECT_EQ(after.notificationsSent, before.notificationsSent);
    EXPECT_EQ(after.createInstance, before.createInstance) << "asked through the enumerator it had";
    EXPECT_EQ(after.activate - before.activate, 1) << "bound once, at the move";
    EXPECT_EQ(after.liveObjects, 2) << "the enumerator and B's volume object only";
}

// A registration for device notifications that the system refuses is asked for again at the
// next binding; until then a new default goes unheard, after it one is heard.
TEST_F(ControllerOnCoreAudio, ARefusedRegistrationIsAskedForAgainAtTheNextBinding) {
    Endpoint().RefuseRegistrations(1, E_OUTOFMEMORY);
    const int calls = Endpoint().GetCounters().registerCalls;
    VolumeController controller;
    ASSERT_EQ(controller.ReadVolume().percent, 50) << "bound without the registration";
    EXPECT_EQ(Endpoint().GetCounters().registerCalls - calls, 1);
    EXPECT_EQ(Endpoint().GetCounters().registeredCallbacks, 0);
    Endpoint().SetDefault(Device::B);
    EXPECT_FALSE(Endpoint().WaitForNotifications(std::chrono::milliseconds(100))) << "someone is registered";
    EXPECT_EQ(controller.ReadVolume().percent, 50) << "heard without a registration";
    EXPECT_EQ(Endpoint().GetCounters().registerCalls - calls, 1) << "asked for again without a binding";

    Endpoint().FailNextReads(1);  // lets the binding go
    EXPECT_EQ(controller.ReadVolume().percent, -1);
    EXPECT_EQ(controller.ReadVolume().percent, 25) << "the next binding takes the default";
    EXPECT_EQ(Endpoint().GetCounters().registerCalls - calls, 2);
    EXPECT_EQ(Endpoint().GetCounters().registeredCallbacks, 1);
    EXPECT_EQ(controller.ReadVolume().percent, 25);
    EXPECT_EQ(Endpoint().GetCounters().registerCalls - calls, 2) << "asked for again while registered";

    Endpoint().SetDefault(Device::A);
    ASSERT_TRUE(Endpoint().WaitForNotifications()) << "nobody hears the devices";
    EXPECT_EQ(controller.ReadVolume().percent, 50);
}

// Reads that fail are not levels: nothing is re-applied, and a volume set meanwhile stays.
TEST_F(ControllerOnCoreAudio, AFailedReadIsUnknownAndNothingIsReapplied) {
    Endpoint().SetLevel(Device::A, 0.42f);
    const int activations = Endpoint().GetCounters().activate;
    VolumeController controller;
    ASSERT_EQ(controller.ReadVolume().percent, 42);

    const uint64_t first = controller.ReadVolume().binding;
    Endpoint().FailNextReads(1);
    const VolumeReading failed = controller.ReadVolume();
    EXPECT_EQ(failed.percent, -1);
    EXPECT_EQ(failed.binding, 0u) << "a failed read lets the binding go";
    EXPECT_EQ(controller.ReapplyVolume(failed), -1);
    const VolumeReading next = controller.ReadVolume();
    EXPECT_EQ(next.percent, 42);
    EXPECT_GT(next.binding, first) << "bound afresh";
    EXPECT_TRUE(Sets().empty());

    // Failing for a while, with the schedule's target set in the middle.
    Endpoint().SetReadFails(true);
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(controller.ReapplyVolume(controller.ReadVolume()), -1);
        if (tick == 1) {
            EXPECT_EQ(controller.SetMasterVolume(37), 0);
        }
    }
    Endpoint().SetReadFails(false);
    EXPECT_EQ(controller.ReadVolume().percent, 37);
    const auto sets = Sets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].level, 0.37f);
    // Every failed read let its binding go and the next operation bound afresh: at the start,
    // after the one failed read, at the second tick's read, for the target, and at the end.
    EXPECT_EQ(Endpoint().GetCounters().activate - activations, 5);
    EXPECT_EQ(Endpoint().GetCounters().liveObjects, 2) << "only the enumerator and the binding held now are alive";
}

// The audio service restarted (a driver update): the bound endpoint and the enumerator belong
// to the service that is gone. The refused set lets the binding go, binding through the old
// enumerator keeps failing, and the renewal makes a new enumerator with a new registration,
// through which a later change of the default device is heard again.
TEST_F(ControllerOnCoreAudio, AfterTheAudioServiceRestartedTheEnumeratorIsMadeAnew) {
    VolumeController controller;
    ASSERT_EQ(controller.ReadVolume().percent, 50);
    const auto before = Endpoint().GetCounters();
    ASSERT_EQ(before.registeredCallbacks, 1);

    Endpoint().RestartService(kServiceNotRunning);
    EXPECT_EQ(controller.SetMasterVolume(30), kServiceNotRunning);
    EXPECT_EQ(controller.ReadVolume().percent, -1) << "bound through the old enumerator";
    EXPECT_FALSE(controller.RenewIfBindingKeepsFailing());
    EXPECT_EQ(controller.ReadVolume().percent, -1);
    EXPECT_TRUE(controller.RenewIfBindingKeepsFailing());
    EXPECT_EQ(Endpoint().GetCounters().registeredCallbacks, 0) << "the old registration was not ended";
    EXPECT_EQ(Endpoint().GetCounters().createInstance, before.createInstance) << "made anew before it was needed";

    EXPECT_EQ(controller.ReadVolume().percent, 50);
    EXPECT_EQ(Endpoint().GetCounters().createInstance, before.createInstance + 1);
    EXPECT_EQ(Endpoint().GetCounters().registeredCallbacks, 1) << "no new device-change registration";
    EXPECT_EQ(controller.BoundDevice(), DeviceId(Device::A));

    Endpoint().SetDefault(Device::B);
    ASSERT_TRUE(Endpoint().WaitForNotifications()) << "nobody hears the devices";
    EXPECT_EQ(controller.ReadVolume().percent, 25) << "the new default went unnoticed";
    EXPECT_EQ(controller.BoundDevice(), DeviceId(Device::B));
    EXPECT_EQ(controller.SetMasterVolume(30), 0);
    const auto sets = Sets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].device, Device::B);
    EXPECT_EQ(sets[0].level, 0.3f);
}

// A device that appears inside the refresh's failing lookup: the refresh read nothing, so it
// sets nothing, there or anywhere.
TEST_F(ControllerOnCoreAudio, ADeviceThatAppearsInsideTheLookupGetsNothing) {
    Endpoint().SetNoDevice(true);
    Endpoint().AppearInLookup(1);
    VolumeController controller;
    const VolumeReading reading = controller.ReadVolume();
    EXPECT_EQ(reading.percent, -1);
    EXPECT_EQ(reading.binding, 0u);
    ASSERT_EQ(Endpoint().CurrentDefault(), Device::A) << "it appeared inside that lookup";
    const int lookups = Endpoint().GetCounters().getDefaultEndpoint;
    EXPECT_EQ(controller.ReapplyVolume(reading), -1);
    EXPECT_EQ(Endpoint().GetCounters().getDefaultEndpoint, lookups) << "re-applying nothing looks up nothing";
    EXPECT_TRUE(Sets().empty());
    EXPECT_EQ(controller.ReadVolume().percent, 50);
}

// What changes between a refresh's read and its set: the level goes only to the device it
// was read from, and a new volume still goes to the current default.
TEST_F(ControllerOnCoreAudio, ALevelReadIsReappliedOnlyOnTheDeviceItCameFrom) {
    struct Case {
        const char* what;
        ReadChange change;
        bool hold;               // the program learns of it only from the endpoint's answers
        bool reappliedOnA;       // A's own level set again on A, the device read
        int32_t nextRead;
    };
    const Case cases[] = {
        {"removed, notified", ReadChange::RemoveDevice, false, false, 64},
        {"removed, not notified", ReadChange::RemoveDevice, true, false, 64},
        {"default changed, notified", ReadChange::SwitchDefault, false, false, 64},
        {"default changed, not yet notified", ReadChange::SwitchDefault, true, true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Endpoint().Reset();
        Endpoint().SetLevel(Device::A, 0.3f);
        Endpoint().SetLevel(Device::B, 0.64f);
        const std::uint64_t start = Endpoint().SetCount();
        {
            VolumeController controller;
            ASSERT_EQ(controller.ReadVolume().percent, 30);
            Endpoint().SetHoldNotifications(c.hold);
            Endpoint().ChangeAfterRead(c.change);
            const VolumeReading reading = controller.ReadVolume();
            EXPECT_EQ(reading.percent, 30);
            ASSERT_FALSE(Endpoint().ChangeAfterReadPending());
            controller.ReapplyVolume(reading);
            auto sets = Endpoint().SetsSince(start);
            ASSERT_EQ(sets.size(), c.reappliedOnA ? 1u : 0u);
            if (c.reappliedOnA) {
                EXPECT_EQ(sets[0].device, Device::A);
                EXPECT_EQ(sets[0].level, 0.3f);
            }
            EXPECT_EQ(Endpoint().Level(Device::B), 0.64f) << "the new default keeps its own level";

            Endpoint().SetHoldNotifications(false);
            ASSERT_TRUE(Endpoint().WaitForNotifications());
            const VolumeReading next = controller.ReadVolume();
            EXPECT_EQ(next.percent, 64) << "the next read is the new default's";
            EXPECT_EQ(controller.ReapplyVolume(next), 0);
            EXPECT_EQ(Endpoint().Level(Device::B), 0.64f);
            EXPECT_EQ(controller.SetMasterVolume(57), 0);
            EXPECT_EQ(Endpoint().Level(Device::B), 0.569999992847f) << "a new volume goes to the default";
            EXPECT_EQ(Endpoint().Level(Device::A), 0.3f);
        }
    }
}

// The schedule sets the target while the bound device goes away: the set reports
// it invalidated, and the target is set once more on the new default.
TEST_F(ControllerOnCoreAudio, ATargetSetAsTheDeviceGoesAwayLandsOnTheNewDefault) {
    Endpoint().SetLevel(Device::B, 0.64f);
    VolumeController controller;
    ASSERT_EQ(controller.ReapplyVolume(controller.ReadVolume()), 0);
    Endpoint().SetHoldNotifications(true);
    Endpoint().SetRemoved(Device::A, true);
    const std::uint64_t before = Endpoint().SetCount();
    EXPECT_EQ(controller.SetMasterVolume(37), 0);
    Endpoint().SetHoldNotifications(false);
    const auto sets = Endpoint().SetsSince(before);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].device, Device::B);
    EXPECT_EQ(sets[0].level, 0.37f);
    EXPECT_EQ(controller.ReadVolume().percent, 37);
}

TEST_F(ControllerOnCoreAudio, EndingReleasesEverything) {
    {
        VolumeController controller;
        ASSERT_EQ(controller.SetMasterVolume(20), 0);
        ASSERT_EQ(controller.ReadVolume().percent, 20);
        const auto during = Endpoint().GetCounters();
        EXPECT_EQ(during.liveObjects, 2) << "the enumerator and the volume object; the device is let go";
        EXPECT_EQ(during.registeredCallbacks, 1);
    }
    const auto after = Endpoint().GetCounters();
    EXPECT_EQ(after.liveObjects, 0);
    EXPECT_EQ(after.registeredCallbacks, 0);
}

// COM belongs to the thread that uses the controller: binding, using and ending it leave the
// thread's COM as they found it, neither initialised once more nor ended.
TEST(ControllerComLifetime, TheControllerLeavesTheThreadsComAsItFoundIt) {
    Endpoint().Reset();
    const auto before = Endpoint().GetCounters();
    for (const bool binds : {true, false}) {
        SCOPED_TRACE(binds ? "bound and used" : "never bound");
        OnFreshThread([binds] {
            ASSERT_EQ(::CoInitialize(nullptr), S_OK);
            {
                VolumeController controller;
                if (binds) {
                    ASSERT_EQ(controller.ReadVolume().percent, 50);
                    ASSERT_EQ(controller.SetMasterVolume(30), 0);
                }
            }
            ASSERT_TRUE(ComInitialised()) << "the controller ended the thread's COM";
            ::CoUninitialize();
            EXPECT_FALSE(ComInitialised()) << "the controller initialised COM once more and left it so";
        });
    }
    const auto after = Endpoint().GetCounters();
    EXPECT_EQ(after.createInstance, before.createInstance + 1) << "one enumerator, for the controller that bound";
    EXPECT_EQ(after.liveObjects, 0);
}

// As in the program: the GUI thread reads, re-applies and sets the volume while the devices
// change under it, their notifications arriving on other threads.
TEST_F(ControllerOnCoreAudio, ReadsAndSetsStayRightWhileDevicesChange) {
    Endpoint().SetLevel(Device::A, 0.6f);
    Endpoint().SetLevel(Device::B, 0.6f);
    VolumeController controller;
    ASSERT_EQ(controller.ReadVolume().percent, 60);

    std::atomic<bool> stop{false};
    int badSets = 0;
    int32_t firstBadSet = 0;
    std::thread system([&] {
        for (int i = 0; !stop; ++i) {
            switch (i % 4) {
                case 0: Endpoint().SetDefault(Device::B); break;
                case 1: Endpoint().SetRemoved(Device::B, true); break;  // A takes over
                case 2: Endpoint().SetRemoved(Device::B, false); break;
                case 3: Endpoint().SetDefault(Device::A); break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    std::vector<int32_t> wrongReads;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    while (std::chrono::steady_clock::now() < end) {
        const VolumeReading r = controller.ReadVolume();
        if (r.percent != 60) wrongReads.push_back(r.percent);
        controller.ReapplyVolume(r);
        const int32_t set = controller.SetMasterVolume(60);
        if (set != 0 && badSets++ == 0) firstBadSet = set;
    }
    stop = true;
    system.join();

    EXPECT_TRUE(wrongReads.empty()) << wrongReads.size() << " reads other than 60, first "
                                    << (wrongReads.empty() ? 0 : wrongReads.front());
    EXPECT_EQ(badSets, 0) << "first result " << std::hex << firstBadSet;
    for (const SetRecord& s : Sets()) ASSERT_EQ(s.level, 0.6f);
    EXPECT_GT(Sets().size(), 10u);
}

}  // namespace
}  // namespace kelvaro
