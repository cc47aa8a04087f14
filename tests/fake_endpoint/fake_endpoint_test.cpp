// The tests' audio endpoint, exercised through COM as the program reaches it: other tests
// trust what it reports, so its state rules, record and notifications are checked here.
#include <windows.h>
#include <audioclient.h>
#include <endpointvolume.h>
#include <mmdeviceapi.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "endpoint_control.h"

namespace {

using Microsoft::WRL::ComPtr;
using kelvaro::fake_endpoint::Device;
using kelvaro::fake_endpoint::DeviceId;
using kelvaro::fake_endpoint::EndpointControl;
using kelvaro::fake_endpoint::ReadChange;

const CLSID kClassMMDeviceEnumerator = {
    0xBCDE0395, 0xE52F, 0x467C, {0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E}};

EndpointControl& Endpoint() {
    static EndpointControl control = EndpointControl::CreateUnique();
    return control;
}

std::uint64_t NowFileTime() {
    FILETIME ft;
    ::GetSystemTimeAsFileTime(&ft);
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

class FakeEndpointTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        Endpoint().Reset();
        ASSERT_EQ(Endpoint().GetCounters().liveObjects, 0) << "an earlier test leaked objects";
    }
    void TearDown() override { ::CoUninitialize(); }

    static ComPtr<IMMDeviceEnumerator> NewEnumerator() {
        ComPtr<IMMDeviceEnumerator> e;
        EXPECT_EQ(::CoCreateInstance(kClassMMDeviceEnumerator, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_PPV_ARGS(&e)),
                  S_OK);
        return e;
    }
    static ComPtr<IAudioEndpointVolume> Activate(IMMDevice* device) {
        ComPtr<IAudioEndpointVolume> v;
        EXPECT_EQ(device->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_INPROC_SERVER, nullptr,
                                   reinterpret_cast<void**>(v.GetAddressOf())),
                  S_OK);
        return v;
    }
    static std::wstring IdOf(IMMDevice* device) {
        LPWSTR id = nullptr;
        EXPECT_EQ(device->GetId(&id), S_OK);
        std::wstring s = id ? id : L"";
        ::CoTaskMemFree(id);
        return s;
    }
};

TEST_F(FakeEndpointTest, DefaultEndpointFollowsTheDeviceState) {
    struct Case {
        const char* what;
        Device preferred;
        bool removedA, removedB, noDevice;
        std::optional<Device> expected;
    };
    const Case cases[] = {
        {"A preferred", Device::A, false, false, false, Device::A},
        {"B preferred", Device::B, false, false, false, Device::B},
        {"preferred removed: the other", Device::A, true, false, false, Device::B},
        {"other removed", Device::A, false, true, false, Device::A},
        {"both removed", Device::B, true, true, false, std::nullopt},
        {"no device switch", Device::A, false, false, true, std::nullopt},
    };
    auto e = NewEnumerator();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Endpoint().Reset();
        Endpoint().SetDefault(c.preferred);
        Endpoint().SetRemoved(Device::A, c.removedA);
        Endpoint().SetRemoved(Device::B, c.removedB);
        Endpoint().SetNoDevice(c.noDevice);
        EXPECT_EQ(Endpoint().CurrentDefault(), c.expected);
        for (ERole role : {eConsole, eMultimedia}) {
            IMMDevice* raw = reinterpret_cast<IMMDevice*>(1);  // must come back null on failure
            const HRESULT hr = e->GetDefaultAudioEndpoint(eRender, role, &raw);
            if (c.expected) {
                ASSERT_EQ(hr, S_OK);
                EXPECT_EQ(IdOf(raw), DeviceId(*c.expected));
                raw->Release();  // (MinGW's ComPtr::Attach adds a reference of its own)
            } else {
                EXPECT_EQ(hr, static_cast<HRESULT>(0x80070490));
                EXPECT_EQ(raw, nullptr);
            }
        }
    }
    ComPtr<IMMDevice> capture;
    EXPECT_EQ(e->GetDefaultAudioEndpoint(eCapture, eConsole, &capture), static_cast<HRESULT>(0x80070490));
}

TEST_F(FakeEndpointTest, SetsAreAppliedAndRecordedInOrder) {
    auto e = NewEnumerator();
    ComPtr<IMMDevice> a, b;
    ASSERT_EQ(e->GetDevice(DeviceId(Device::A), &a), S_OK);
    ASSERT_EQ(e->GetDevice(DeviceId(Device::B), &b), S_OK);
    auto va = Activate(a.Get());
    auto vb = Activate(b.Get());
    const std::uint64_t start = Endpoint().SetCount();
    const std::uint64_t before = NowFileTime();

    EXPECT_EQ(va->SetMasterVolumeLevelScalar(0.75f, nullptr), S_OK);
    EXPECT_EQ(vb->SetChannelVolumeLevelScalar(1, 0.125f, nullptr), S_OK);
    EXPECT_EQ(va->SetMasterVolumeLevelScalar(1.5f, nullptr), E_INVALIDARG);
    EXPECT_EQ(va->SetMasterVolumeLevelScalar(-0.01f, nullptr), E_INVALIDARG);
    EXPECT_EQ(vb->SetChannelVolumeLevelScalar(2, 0.5f, nullptr), E_INVALIDARG);
    EXPECT_EQ(vb->SetMasterVolumeLevelScalar(0.0f, nullptr), S_OK);

    EXPECT_EQ(Endpoint().Level(Device::A), 0.75f);
    EXPECT_EQ(Endpoint().Level(Device::B), 0.0f);
    EXPECT_EQ(Endpoint().ChannelLevel(Device::B, 1), 0.125f);
    float level = -1.0f;
    EXPECT_EQ(va->GetMasterVolumeLevelScalar(&level), S_OK);
    EXPECT_EQ(level, 0.75f);
    UINT channels = 0;
    EXPECT_EQ(va->GetChannelCount(&channels), S_OK);
    EXPECT_EQ(channels, 2u);

    const auto sets = Endpoint().SetsSince(start);
    ASSERT_EQ(sets.size(), 3u) << "refused sets are not recorded";
    EXPECT_EQ(sets[0].device, Device::A);
    EXPECT_EQ(sets[0].level, 0.75f);
    EXPECT_EQ(sets[0].channel, -1);
    EXPECT_EQ(sets[1].device, Device::B);
    EXPECT_EQ(sets[1].level, 0.125f);
    EXPECT_EQ(sets[1].channel, 1);
    EXPECT_EQ(sets[2].device, Device::B);
    EXPECT_EQ(sets[2].level, 0.0f);
    EXPECT_EQ(sets[2].channel, -1);
    const std::uint64_t after = NowFileTime();
    for (const auto& s : sets) {  // 20 ms of slack for the coarser clock read here
        EXPECT_GE(s.time + 200000, before);
        EXPECT_LE(s.time, after + 200000);
    }
    EXPECT_LE(sets[0].time, sets[1].time);
    EXPECT_LE(sets[1].time, sets[2].time);
    EXPECT_EQ(Endpoint().SetsSince(start + 2).size(), 1u);
    EXPECT_TRUE(Endpoint().SetsSince(start + 3).empty());
}

TEST_F(FakeEndpointTest, MuteAndFailedReads) {
    auto e = NewEnumerator();
    ComPtr<IMMDevice> a;
    ASSERT_EQ(e->GetDefaultAudioEndpoint(eRender, eConsole, &a), S_OK);
    auto v = Activate(a.Get());

    EXPECT_EQ(v->SetMute(TRUE, nullptr), S_OK);
    EXPECT_TRUE(Endpoint().Muted(Device::A));
    WINBOOL mute = FALSE;
    EXPECT_EQ(v->GetMute(&mute), S_OK);
    EXPECT_TRUE(mute);

    Endpoint().SetLevel(Device::A, 0.3f);
    Endpoint().SetReadFails(true);
    float level = 0.875f;
    EXPECT_TRUE(FAILED(v->GetMasterVolumeLevelScalar(&level)));
    EXPECT_EQ(level, 0.875f) << "a failed read leaves the output alone";
    Endpoint().SetReadFails(false);
    EXPECT_EQ(v->GetMasterVolumeLevelScalar(&level), S_OK);
    EXPECT_EQ(level, 0.3f);
}

TEST_F(FakeEndpointTest, CountedSwitchesFireInsideTheirCall) {
    auto e = NewEnumerator();
    ComPtr<IMMDevice> a;
    ASSERT_EQ(e->GetDefaultAudioEndpoint(eRender, eConsole, &a), S_OK);
    auto v = Activate(a.Get());
    Endpoint().SetLevel(Device::A, 0.42f);
    float level = 0.875f;

    // The next two reads fail and leave the output alone; the third reads.
    Endpoint().FailNextReads(2);
    EXPECT_EQ(v->GetMasterVolumeLevelScalar(&level), E_FAIL);
    EXPECT_EQ(Endpoint().ReadsLeftToFail(), 1);
    EXPECT_EQ(v->GetMasterVolumeLevelScalar(&level), E_FAIL);
    EXPECT_EQ(level, 0.875f);
    EXPECT_EQ(v->GetMasterVolumeLevelScalar(&level), S_OK);
    EXPECT_EQ(level, 0.42f);
    EXPECT_EQ(Endpoint().ReadsLeftToFail(), 0);

    // Removed right after the second successful read from now: a failed read does not count,
    // the second read still answers, the call after it finds the device gone.
    Endpoint().ChangeAfterRead(ReadChange::RemoveDevice, 2);
    Endpoint().FailNextReads(1);
    EXPECT_EQ(v->GetMasterVolumeLevelScalar(&level), E_FAIL);
    EXPECT_EQ(v->GetMasterVolumeLevelScalar(&level), S_OK);
    EXPECT_FALSE(Endpoint().Removed(Device::A));
    EXPECT_TRUE(Endpoint().ChangeAfterReadPending());
    level = 0.0f;
    EXPECT_EQ(v->GetMasterVolumeLevelScalar(&level), S_OK);
    EXPECT_EQ(level, 0.42f);
    EXPECT_FALSE(Endpoint().ChangeAfterReadPending());
    EXPECT_TRUE(Endpoint().Removed(Device::A));
    EXPECT_EQ(Endpoint().CurrentDefault(), Device::B);
    EXPECT_EQ(v->SetMasterVolumeLevelScalar(0.1f, nullptr), static_cast<HRESULT>(0x88890004));

    // The default moves to the other device right after a read of B.
    ComPtr<IMMDevice> b;
    ASSERT_EQ(e->GetDefaultAudioEndpoint(eRender, eConsole, &b), S_OK);
    auto vb = Activate(b.Get());
    Endpoint().SetRemoved(Device::A, false);
    Endpoint().SetDefault(Device::B);
    Endpoint().ChangeAfterRead(ReadChange::SwitchDefault);
    EXPECT_EQ(vb->GetMasterVolumeLevelScalar(&level), S_OK);
    EXPECT_EQ(level, 0.25f);
    EXPECT_EQ(Endpoint().CurrentDefault(), Device::A);
    EXPECT_EQ(vb->SetMasterVolumeLevelScalar(0.3f, nullptr), S_OK) << "B itself is still there";

    // With 'no device' on, the second lookup from now still finds none; the third finds A.
    Endpoint().SetNoDevice(true);
    Endpoint().AppearInLookup(2);
    for (int lookup = 1; lookup <= 2; ++lookup) {
        ComPtr<IMMDevice> none;
        EXPECT_EQ(e->GetDefaultAudioEndpoint(eRender, eConsole, &none), static_cast<HRESULT>(0x80070490)) << lookup;
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(Endpoint().CurrentDefault().has_value(), lookup == 2) << lookup;
    }
    ComPtr<IMMDevice> found;
    ASSERT_EQ(e->GetDefaultAudioEndpoint(eRender, eConsole, &found), S_OK);
    EXPECT_EQ(IdOf(found.Get()), DeviceId(Device::A));

    // Reset disarms what has not fired.
    Endpoint().FailNextReads(3);
    Endpoint().ChangeAfterRead(ReadChange::RemoveDevice);
    Endpoint().Reset();
    EXPECT_EQ(Endpoint().ReadsLeftToFail(), 0);
    EXPECT_FALSE(Endpoint().ChangeAfterReadPending());
    auto fresh = Activate(found.Get());
    EXPECT_EQ(fresh->GetMasterVolumeLevelScalar(&level), S_OK);
    EXPECT_FALSE(Endpoint().Removed(Device::A));
}

TEST_F(FakeEndpointTest, ObjectsOfARemovedDeviceStayInvalid) {
    auto e = NewEnumerator();
    ComPtr<IMMDevice> a;
    ASSERT_EQ(e->GetDevice(DeviceId(Device::A), &a), S_OK);
    auto v = Activate(a.Get());
    const std::uint64_t start = Endpoint().SetCount();

    Endpoint().SetRemoved(Device::A, true);
    const HRESULT invalidated = static_cast<HRESULT>(0x88890004);
    float level = 0.5f;
    WINBOOL mute = FALSE;
    EXPECT_EQ(v->GetMasterVolumeLevelScalar(&level), invalidated);
    EXPECT_EQ(v->SetMasterVolumeLevelScalar(0.2f, nullptr), invalidated);
    EXPECT_EQ(v->GetMute(&mute), invalidated);
    ComPtr<IAudioEndpointVolume> none;
    EXPECT_EQ(a->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_INPROC_SERVER, nullptr,
                          reinterpret_cast<void**>(none.GetAddressOf())),
              invalidated);
    DWORD state = 0;
    EXPECT_EQ(a->GetState(&state), S_OK);
    EXPECT_EQ(state, static_cast<DWORD>(DEVICE_STATE_NOTPRESENT));

    Endpoint().SetRemoved(Device::A, false);
    EXPECT_EQ(v->SetMasterVolumeLevelScalar(0.2f, nullptr), invalidated) << "old objects stay dead";
    EXPECT_EQ(a->GetState(&state), S_OK);
    EXPECT_EQ(state, static_cast<DWORD>(DEVICE_STATE_ACTIVE));
    auto fresh = Activate(a.Get());
    EXPECT_EQ(fresh->SetMasterVolumeLevelScalar(0.2f, nullptr), S_OK);
    EXPECT_EQ(Endpoint().SetsSince(start).size(), 1u);
    EXPECT_EQ(Endpoint().Level(Device::A), 0.2f);
}

TEST_F(FakeEndpointTest, RecordKeepsTheNewestSetsWhenItWrapsAround) {
    auto e = NewEnumerator();
    ComPtr<IMMDevice> a;
    ASSERT_EQ(e->GetDefaultAudioEndpoint(eRender, eConsole, &a), S_OK);
    auto v = Activate(a.Get());
    const std::uint64_t start = Endpoint().SetCount();
    const int total = static_cast<int>(EndpointControl::kRecordCapacity) + 100;
    for (int i = 0; i < total; ++i) {
        ASSERT_EQ(v->SetMasterVolumeLevelScalar(static_cast<float>(i % 1000) / 1000.0f, nullptr), S_OK);
    }
    EXPECT_EQ(Endpoint().SetCount(), start + total);
    const auto all = Endpoint().SetsSince(start);
    ASSERT_EQ(all.size(), EndpointControl::kRecordCapacity);
    EXPECT_EQ(all.front().level, static_cast<float>(100 % 1000) / 1000.0f);
    EXPECT_EQ(all.back().level, static_cast<float>((total - 1) % 1000) / 1000.0f);
    const auto tail = Endpoint().SetsSince(start + total - 2);
    ASSERT_EQ(tail.size(), 2u);
    EXPECT_EQ(tail[0].level, static_cast<float>((total - 2) % 1000) / 1000.0f);
}

TEST_F(FakeEndpointTest, ConcurrentSetsFromManyThreadsAreAllRecorded) {
    auto e = NewEnumerator();
    ComPtr<IMMDevice> a;
    ASSERT_EQ(e->GetDefaultAudioEndpoint(eRender, eConsole, &a), S_OK);
    auto v = Activate(a.Get());
    const std::uint64_t start = Endpoint().SetCount();
    constexpr int kThreads = 4, kEach = 500;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ComPtr<IAudioEndpointVolume> mine = v;  // AddRef and Release from several threads
            for (int i = 0; i < kEach; ++i) {
                if (mine->SetMasterVolumeLevelScalar(static_cast<float>(t) / 10.0f, nullptr) != S_OK) ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    const auto sets = Endpoint().SetsSince(start);
    ASSERT_EQ(sets.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(Endpoint().Level(Device::A), sets.back().level) << "the last recorded set is the level";
}

// Records every notification with the thread it came on.
class Recorder final : public IMMNotificationClient {
public:
    struct Event {
        std::string kind;
        int flow, role;
        std::wstring id;
        DWORD state;
        DWORD thread;
    };

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IMMNotificationClient)) {
            AddRef();
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }  // lives on the stack
    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR id, DWORD state) override {
        return Add({"state", -1, -1, id ? id : L"", state, ::GetCurrentThreadId()});
    }
    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR id) override {
        return Add({"added", -1, -1, id ? id : L"", 0, ::GetCurrentThreadId()});
    }
    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR id) override {
        return Add({"removed", -1, -1, id ? id : L"", 0, ::GetCurrentThreadId()});
    }
    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR id) override {
        return Add({"default", flow, role, id ? id : L"(none)", 0, ::GetCurrentThreadId()});
    }
    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override { return S_OK; }

    std::vector<Event> Take() {
        std::lock_guard<std::mutex> lock(m);
        return std::exchange(events, {});
    }

    std::atomic<long> refs{1};

private:
    HRESULT Add(Event e) {
        std::lock_guard<std::mutex> lock(m);
        events.push_back(std::move(e));
        return S_OK;
    }
    std::mutex m;
    std::vector<Event> events;
};

TEST_F(FakeEndpointTest, NotificationsComeFromTheDllsOwnThread) {
    Recorder recorder;
    auto e = NewEnumerator();
    ASSERT_EQ(e->RegisterEndpointNotificationCallback(&recorder), S_OK);
    EXPECT_EQ(Endpoint().GetCounters().registeredCallbacks, 1);
    const std::wstring a = DeviceId(Device::A), b = DeviceId(Device::B);

    Endpoint().SetDefault(Device::B);
    ASSERT_TRUE(Endpoint().WaitForNotifications());
    auto got = recorder.Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, "default");
    EXPECT_EQ(got[0].flow, eRender);
    EXPECT_EQ(got[0].role, eConsole);
    EXPECT_EQ(got[0].id, b);
    EXPECT_EQ(got[1].role, eMultimedia);
    EXPECT_EQ(got[1].id, b);
    EXPECT_NE(got[0].thread, ::GetCurrentThreadId());

    // Removing the default device: its state, its removal, then the new default.
    Endpoint().SetRemoved(Device::B, true);
    ASSERT_TRUE(Endpoint().WaitForNotifications());
    got = recorder.Take();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].kind, "state");
    EXPECT_EQ(got[0].id, b);
    EXPECT_EQ(got[0].state, static_cast<DWORD>(DEVICE_STATE_NOTPRESENT));
    EXPECT_EQ(got[1].kind, "removed");
    EXPECT_EQ(got[1].id, b);
    EXPECT_EQ(got[2].kind, "default");
    EXPECT_EQ(got[2].id, a);

    // No device left: the default goes to none.
    Endpoint().SetNoDevice(true);
    ASSERT_TRUE(Endpoint().WaitForNotifications());
    got = recorder.Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, L"(none)");

    // Held notifications come once released; nothing is reported for unrelated changes.
    Endpoint().SetHoldNotifications(true);
    Endpoint().SetNoDevice(false);
    EXPECT_FALSE(Endpoint().WaitForNotifications(std::chrono::milliseconds(100)));
    EXPECT_TRUE(recorder.Take().empty());
    Endpoint().SetHoldNotifications(false);
    ASSERT_TRUE(Endpoint().WaitForNotifications());
    got = recorder.Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, a);
    Endpoint().SetLevel(Device::A, 0.9f);
    ASSERT_TRUE(Endpoint().WaitForNotifications());
    EXPECT_TRUE(recorder.Take().empty());

    ASSERT_EQ(e->UnregisterEndpointNotificationCallback(&recorder), S_OK);
    EXPECT_EQ(e->UnregisterEndpointNotificationCallback(&recorder), static_cast<HRESULT>(0x80070490));
    EXPECT_EQ(recorder.refs.load(), 1) << "registrations hold no reference";
    EXPECT_EQ(Endpoint().GetCounters().registeredCallbacks, 0);
    Endpoint().SetDefault(Device::B);
    EXPECT_FALSE(Endpoint().WaitForNotifications(std::chrono::milliseconds(100)));
    EXPECT_TRUE(recorder.Take().empty());
}

// A change right after a read is reported before that read returns, unless held.
TEST_F(FakeEndpointTest, AChangeAfterAReadIsNotifiedBeforeTheReadReturns) {
    Recorder recorder;
    auto e = NewEnumerator();
    ASSERT_EQ(e->RegisterEndpointNotificationCallback(&recorder), S_OK);
    ComPtr<IMMDevice> a;
    ASSERT_EQ(e->GetDefaultAudioEndpoint(eRender, eConsole, &a), S_OK);
    auto v = Activate(a.Get());
    float level = 0.0f;

    Endpoint().ChangeAfterRead(ReadChange::SwitchDefault);
    ASSERT_TRUE(Endpoint().WaitForNotifications()) << "arming alone changes nothing to report";
    ASSERT_TRUE(recorder.Take().empty());
    EXPECT_EQ(v->GetMasterVolumeLevelScalar(&level), S_OK);
    auto got = recorder.Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, "default");
    EXPECT_EQ(got[0].id, DeviceId(Device::B));

    Endpoint().SetDefault(Device::A);
    ASSERT_TRUE(Endpoint().WaitForNotifications());
    recorder.Take();
    Endpoint().ChangeAfterRead(ReadChange::RemoveDevice);
    EXPECT_EQ(v->GetMasterVolumeLevelScalar(&level), S_OK);
    got = recorder.Take();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1].kind, "removed");
    EXPECT_EQ(got[1].id, DeviceId(Device::A));

    // Held: the read returns without waiting, the notifications come once released.
    Endpoint().SetRemoved(Device::A, false);
    Endpoint().SetDefault(Device::A);
    ASSERT_TRUE(Endpoint().WaitForNotifications());
    recorder.Take();
    auto fresh = Activate(a.Get());
    Endpoint().SetHoldNotifications(true);
    Endpoint().ChangeAfterRead(ReadChange::RemoveDevice);
    const ULONGLONG before = ::GetTickCount64();
    EXPECT_EQ(fresh->GetMasterVolumeLevelScalar(&level), S_OK);
    EXPECT_LT(::GetTickCount64() - before, 500u);
    EXPECT_TRUE(recorder.Take().empty());
    Endpoint().SetHoldNotifications(false);
    ASSERT_TRUE(Endpoint().WaitForNotifications());
    EXPECT_EQ(recorder.Take().size(), 4u);

    ASSERT_EQ(e->UnregisterEndpointNotificationCallback(&recorder), S_OK);
}

TEST_F(FakeEndpointTest, ReleasingEverythingBringsTheLiveCountBackToZero) {
    const auto before = Endpoint().GetCounters();
    {
        auto e = NewEnumerator();
        ComPtr<IMMDevice> d;
        ASSERT_EQ(e->GetDefaultAudioEndpoint(eRender, eConsole, &d), S_OK);
        auto v = Activate(d.Get());
        ComPtr<IAudioEndpointVolume> second;
        ASSERT_EQ(v.As(&second), S_OK);
        const auto during = Endpoint().GetCounters();
        EXPECT_EQ(during.liveObjects, 3);
        EXPECT_EQ(during.createInstance, before.createInstance + 1);
        EXPECT_EQ(during.getDefaultEndpoint, before.getDefaultEndpoint + 1);
        EXPECT_EQ(during.activate, before.activate + 1);
    }
    EXPECT_EQ(Endpoint().GetCounters().liveObjects, 0);
}

// A client that forgets to unregister before releasing its enumerator shows up in the count.
TEST_F(FakeEndpointTest, ARegistrationOutlivesItsEnumeratorUntilUnregistered) {
    Recorder recorder;
    ASSERT_EQ(NewEnumerator()->RegisterEndpointNotificationCallback(&recorder), S_OK);
    EXPECT_EQ(Endpoint().GetCounters().liveObjects, 0);
    EXPECT_EQ(Endpoint().GetCounters().registeredCallbacks, 1);
    EXPECT_EQ(recorder.refs.load(), 1);

    Endpoint().SetDefault(Device::B);
    ASSERT_TRUE(Endpoint().WaitForNotifications()) << "still delivered";
    EXPECT_EQ(recorder.Take().size(), 2u);

    ASSERT_EQ(NewEnumerator()->UnregisterEndpointNotificationCallback(&recorder), S_OK);
    EXPECT_EQ(Endpoint().GetCounters().registeredCallbacks, 0);
    EXPECT_EQ(recorder.refs.load(), 1);
}

// A default changed unannounced is what GetDefaultAudioEndpoint gives, and no client hears of
// it, neither then nor with the next change, which is reported as usual; a removal seen at the
// same look is still reported.
TEST_F(FakeEndpointTest, ADefaultChangedUnannouncedIsNeverReported) {
    Recorder recorder;
    auto e = NewEnumerator();
    ASSERT_EQ(e->RegisterEndpointNotificationCallback(&recorder), S_OK);

    Endpoint().SetDefaultUnannounced(Device::B);
    ASSERT_TRUE(Endpoint().WaitForNotifications());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a few more looks
    EXPECT_TRUE(recorder.Take().empty()) << "the unannounced default was reported";
    ComPtr<IMMDevice> device;
    ASSERT_EQ(e->GetDefaultAudioEndpoint(eRender, eConsole, &device), S_OK);
    EXPECT_EQ(IdOf(device.Get()), DeviceId(Device::B));

    Endpoint().SetDefault(Device::A);
    ASSERT_TRUE(Endpoint().WaitForNotifications());
    auto got = recorder.Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, "default");
    EXPECT_EQ(got[0].id, DeviceId(Device::A));

    // Held: an unannounced change and a removal of the other device, released together.
    Endpoint().SetHoldNotifications(true);
    Endpoint().SetDefaultUnannounced(Device::B);
    Endpoint().SetRemoved(Device::A, true);
    Endpoint().SetHoldNotifications(false);
    ASSERT_TRUE(Endpoint().WaitForNotifications());
    got = recorder.Take();
    ASSERT_EQ(got.size(), 2u) << "the default was reported with the removal";
    EXPECT_EQ(got[0].kind, "state");
    EXPECT_EQ(got[1].kind, "removed");
    EXPECT_EQ(got[1].id, DeviceId(Device::A));
    ASSERT_EQ(e->UnregisterEndpointNotificationCallback(&recorder), S_OK);
}

// Refused registrations fail with the code given and register nothing; each call is counted,
// and the one after them registers.
TEST_F(FakeEndpointTest, RefusedRegistrationsFailAndTheNextOneRegisters) {
    Recorder recorder;
    auto e = NewEnumerator();
    const int calls = Endpoint().GetCounters().registerCalls;
    Endpoint().RefuseRegistrations(2, E_OUTOFMEMORY);
    EXPECT_EQ(e->RegisterEndpointNotificationCallback(&recorder), E_OUTOFMEMORY);
    EXPECT_EQ(e->RegisterEndpointNotificationCallback(&recorder), E_OUTOFMEMORY);
    EXPECT_EQ(Endpoint().GetCounters().registeredCallbacks, 0);
    Endpoint().SetDefault(Device::B);
    EXPECT_FALSE(Endpoint().WaitForNotifications(std::chrono::milliseconds(100))) << "nobody is registered";
    EXPECT_EQ(e->UnregisterEndpointNotificationCallback(&recorder), static_cast<HRESULT>(0x80070490));

    ASSERT_EQ(e->RegisterEndpointNotificationCallback(&recorder), S_OK);
    EXPECT_EQ(Endpoint().GetCounters().registeredCallbacks, 1);
    EXPECT_EQ(Endpoint().GetCounters().registerCalls - calls, 3);
    Endpoint().SetDefault(Device::A);
    ASSERT_TRUE(Endpoint().WaitForNotifications());
    EXPECT_EQ(recorder.Take().size(), 2u);
    ASSERT_EQ(e->UnregisterEndpointNotificationCallback(&recorder), S_OK);
}

}  // namespace

namespace {

constexpr HRESULT kServiceNotRunning = static_cast<HRESULT>(0x88890010u);  // AUDCLNT_E_SERVICE_NOT_RUNNING

// Sets refused in a window of time: they fail with the code given, change nothing, are
// counted and not recorded; before and after the window they are taken.
TEST_F(FakeEndpointTest, SetsAreRefusedWithTheChosenCodeInTheirWindowOnly) {
    auto e = NewEnumerator();
    ComPtr<IMMDevice> a;
    ASSERT_EQ(e->GetDefaultAudioEndpoint(eRender, eConsole, &a), S_OK);
    auto v = Activate(a.Get());
    const std::uint64_t start = Endpoint().SetCount();
    const int refusedBefore = Endpoint().GetCounters().refusedSets;

    const std::uint64_t now = NowFileTime();
    Endpoint().RefuseSets(kServiceNotRunning, now + 10'000'000, now + 20'000'000);  // 1 s to 2 s from now
    EXPECT_EQ(v->SetMasterVolumeLevelScalar(0.4f, nullptr), S_OK) << "refused before its window";

    Endpoint().RefuseSets(kServiceNotRunning, now - 10'000'000, now + 600'000'000);
    EXPECT_EQ(v->SetMasterVolumeLevelScalar(0.3f, nullptr), kServiceNotRunning);
    EXPECT_EQ(v->SetChannelVolumeLevelScalar(0, 0.3f, nullptr), kServiceNotRunning);
    float level = 0.0f;
    EXPECT_EQ(v->GetMasterVolumeLevelScalar(&level), S_OK) << "reads are not refused";
    EXPECT_EQ(level, 0.4f);
    EXPECT_EQ(Endpoint().GetCounters().refusedSets - refusedBefore, 2);

    Endpoint().RefuseSets(E_FAIL, now - 20'000'000, now - 10'000'000);  // over
    EXPECT_EQ(v->SetMasterVolumeLevelScalar(0.2f, nullptr), S_OK);
    const auto sets = Endpoint().SetsSince(start);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].level, 0.4f);
    EXPECT_EQ(sets[1].level, 0.2f);
    EXPECT_EQ(Endpoint().Level(Device::A), 0.2f);
}

// After a restart of the audio service every object handed out before answers the code
// given, and a registration made through an old enumerator hears nothing more; a new
// enumerator works, and its registration is told of changes.
TEST_F(FakeEndpointTest, ARestartOfTheServiceLeavesTheOldObjectsDead) {
    Recorder oldRecorder, newRecorder;
    auto old = NewEnumerator();
    ASSERT_EQ(old->RegisterEndpointNotificationCallback(&oldRecorder), S_OK);
    ComPtr<IMMDevice> a;
    ASSERT_EQ(old->GetDefaultAudioEndpoint(eRender, eConsole, &a), S_OK);
    auto v = Activate(a.Get());

    Endpoint().RestartService(kServiceNotRunning);
    float level = 0.0f;
    EXPECT_EQ(v->GetMasterVolumeLevelScalar(&level), kServiceNotRunning);
    EXPECT_EQ(v->SetMasterVolumeLevelScalar(0.3f, nullptr), kServiceNotRunning);
    ComPtr<IMMDevice> again;
    EXPECT_EQ(old->GetDefaultAudioEndpoint(eRender, eConsole, &again), kServiceNotRunning);
    EXPECT_EQ(again, nullptr);
    ComPtr<IAudioEndpointVolume> v2;
    EXPECT_EQ(a->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_INPROC_SERVER, nullptr,
                          reinterpret_cast<void**>(v2.GetAddressOf())),
              kServiceNotRunning);
    LPWSTR id = nullptr;
    EXPECT_EQ(a->GetId(&id), kServiceNotRunning);
    EXPECT_EQ(id, nullptr);

    auto fresh = NewEnumerator();
    ASSERT_EQ(fresh->RegisterEndpointNotificationCallback(&newRecorder), S_OK);
    ComPtr<IMMDevice> b;
    ASSERT_EQ(fresh->GetDefaultAudioEndpoint(eRender, eConsole, &b), S_OK);
    auto vb = Activate(b.Get());
    EXPECT_EQ(vb->SetMasterVolumeLevelScalar(0.3f, nullptr), S_OK);
    EXPECT_EQ(Endpoint().Level(Device::A), 0.3f);

    Endpoint().SetDefault(Device::B);
    ASSERT_TRUE(Endpoint().WaitForNotifications());
    EXPECT_EQ(newRecorder.Take().size(), 2u);
    EXPECT_TRUE(oldRecorder.Take().empty()) << "a registration of the old service was told";

    EXPECT_EQ(old->UnregisterEndpointNotificationCallback(&oldRecorder), kServiceNotRunning);
    EXPECT_EQ(Endpoint().GetCounters().registeredCallbacks, 1) << "the old registration is gone all the same";
    EXPECT_EQ(fresh->UnregisterEndpointNotificationCallback(&newRecorder), S_OK);
    EXPECT_EQ(Endpoint().GetCounters().registeredCallbacks, 0);
}

}  // namespace
