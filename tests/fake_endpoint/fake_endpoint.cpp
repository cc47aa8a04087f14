// A stand-in for the system's MMDeviceEnumerator class, for tests. Its two playback devices,
// A and B, live in a shared-memory block that a test process drives through
// endpoint_control.h; nothing here touches the real audio system.
//
// Threading: every object is free-threaded (the class is registered with ThreadingModel
// Both). Notifications go out from a thread of this DLL that polls the block every 10 ms
// while at least one IMMNotificationClient is registered.
#include <windows.h>
#include <audioclient.h>
#include <endpointvolume.h>
#include <mmdeviceapi.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "shared_block.h"

namespace {

using namespace kelvaro::fake_endpoint;
namespace blk = kelvaro::fake_endpoint::block;

const CLSID kClassMMDeviceEnumerator = {
    0xBCDE0395, 0xE52F, 0x467C, {0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E}};

std::atomic<long> g_localObjects{0};  // objects of this process: DllCanUnloadNow
std::atomic<long> g_serverLocks{0};

// ---- the block -------------------------------------------------------------------------

std::mutex g_blockInit;
SharedBlock g_block;
bool g_blockTried = false;

std::wstring BlockName() {
    wchar_t buf[512];
    const DWORD n = ::GetEnvironmentVariableW(blk::kNameVariable, buf, ARRAYSIZE(buf));
    if (n == 0 || n >= ARRAYSIZE(buf)) return blk::kDefaultName;
    return std::wstring(buf, n);
}

// The block, opened on first use under the name the environment gives; null if it cannot be.
const SharedBlock* Shared() noexcept {
    std::lock_guard<std::mutex> lock(g_blockInit);
    if (!g_blockTried) {
        g_blockTried = true;
        try {
            g_block.Open(BlockName());
        } catch (...) {
        }
    }
    return g_block ? &g_block : nullptr;
}

std::uint64_t Now() noexcept {
    FILETIME ft;
    ::GetSystemTimePreciseAsFileTime(&ft);
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

void Record(blk::Block& b, int device, float level, int channel) noexcept {
    blk::Record& r = b.records[b.recordCount % blk::kRecordCapacity];
    r.time = Now();
    r.device = device;
    r.level = level;
    r.channel = channel;
    r.reserved = 0;
    ++b.recordCount;
}

bool ValidLevel(float level) noexcept { return level >= 0.0f && level <= 1.0f; }

// The audio service's epoch now (RestartService raises it).
std::uint32_t ServiceEpoch() noexcept {
    const SharedBlock* s = Shared();
    if (!s) return 0;
    SharedBlock::Guard g(*s);
    return g->serviceEpoch;
}

// What an object made in that epoch answers, under the block's lock: S_OK while its service
// runs, else the failure RestartService named.
HRESULT ServiceAnswer(const blk::Block& b, std::uint32_t epoch) noexcept {
    if (epoch == b.serviceEpoch) return S_OK;
    return b.deadServiceResult < 0 ? static_cast<HRESULT>(b.deadServiceResult) : E_FAIL;
}

HRESULT ServiceAnswer(std::uint32_t epoch) noexcept {
    const SharedBlock* s = Shared();
    if (!s) return E_FAIL;
    SharedBlock::Guard g(*s);
    return ServiceAnswer(*g, epoch);
}

// A set at this moment refused (RefuseSets): its failure, else S_OK. Under the block's lock.
HRESULT SetRefusal(blk::Block& b) noexcept {
    if (b.refuseSetsResult == 0) return S_OK;
    const std::uint64_t now = Now();
    if (now < b.refuseSetsFrom || now >= b.refuseSetsUntil) return S_OK;
    ++b.counters.refusedSets;
    return static_cast<HRESULT>(b.refuseSetsResult);
}

// Waits (at most 2 s) until a notifier has sent the notifications of the block's generation.
void WaitForDelivery(std::uint64_t generation) noexcept {
    const SharedBlock* s = Shared();
    if (!s) return;
    const ULONGLONG until = ::GetTickCount64() + 2000;
    for (;;) {
        {
            SharedBlock::Guard g(*s);
            if (g->delivered >= generation) return;
        }
        if (::GetTickCount64() >= until) return;
        ::Sleep(1);
    }
}

// ---- reference counting and object accounting -------------------------------------------

class Counted {
protected:
    Counted() noexcept {
        ++g_localObjects;
        if (const SharedBlock* s = Shared()) {
            SharedBlock::Guard g(*s);
            ++g->counters.liveObjects;
        }
    }
    virtual ~Counted() {
        if (const SharedBlock* s = Shared()) {
            SharedBlock::Guard g(*s);
            --g->counters.liveObjects;
        }
        --g_localObjects;
    }
    ULONG AddRefImpl() noexcept { return static_cast<ULONG>(++refs_); }
    ULONG ReleaseImpl() noexcept {
        const long left = --refs_;
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

private:
    std::atomic<long> refs_{1};
};

template <typename Interface>
HRESULT QueryOne(Interface* self, REFIID riid, void** ppv) noexcept {
    if (!ppv) return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(Interface)) {
        self->AddRef();
        *ppv = self;
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// ---- notifications ----------------------------------------------------------------------

struct Snapshot {
    std::int32_t effectiveDefault = blk::kNoDefault;
    std::int32_t removed[blk::kDeviceCount] = {};
    std::uint32_t unannounced = 0;  // the block's unannouncedDefault
};

Snapshot Take(const blk::Block& b) noexcept {
    Snapshot s;
    s.effectiveDefault = blk::EffectiveDefault(b);
    s.unannounced = b.unannouncedDefault;
    for (int d = 0; d < blk::kDeviceCount; ++d) s.removed[d] = b.devices[d].removed ? 1 : 0;
    return s;
}

class Notifier {
public:
    // As the system's enumerator does, a registration takes no reference on the client and
    // outlives the enumerator it was made through: only Unregister ends it.
    HRESULT Register(IMMNotificationClient* client, std::uint32_t epoch) noexcept {
        if (!client) return E_POINTER;
        const SharedBlock* s = Shared();
        if (!s) return E_FAIL;
        try {
            std::lock_guard<std::mutex> lock(lock_);
            regs_.push_back({client, epoch});
            {
                SharedBlock::Guard g(*s);
                ++g->counters.registeredCallbacks;
            }
            if (!thread_) Start(*s);
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    // Through an enumerator of an earlier service epoch the call fails, but the registration
    // is gone with that service all the same.
    HRESULT Unregister(IMMNotificationClient* client, std::uint32_t epoch) noexcept {
        if (!client) return E_POINTER;
        Running stopped;
        {
            std::lock_guard<std::mutex> lock(lock_);
            auto it = std::find_if(regs_.begin(), regs_.end(),
                                   [&](const Registration& r) { return r.client == client; });
            if (it == regs_.end()) return E_NOTFOUND;
            regs_.erase(it);
            stopped = Forget();
        }
        Finish(stopped);
        return ServiceAnswer(epoch);
    }

    bool Idle() noexcept {
        std::lock_guard<std::mutex> lock(lock_);
        return regs_.empty();
    }

private:
    struct Registration {
        IMMNotificationClient* client;
        std::uint32_t epoch;  // of the enumerator it was made through
    };
    struct Running {
        HANDLE thread = nullptr;
        HANDLE stop = nullptr;
        DWORD id = 0;
    };
    struct ThreadStart {
        Notifier* notifier;
        HANDLE stop;
        HMODULE module;
        Snapshot seen;
    };
    struct Event {
        enum Kind { StateChanged, Added, Removed, DefaultChanged } kind;
        int device;  // -1: no device (for DefaultChanged)
        DWORD state;
        ERole role;
    };

    // lock_ held, regs_ just got its first entry.
    void Start(const SharedBlock& s) {
        Snapshot seen;
        {
            SharedBlock::Guard g(s);
            seen = Take(*g);
        }
        HANDLE stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!stop) return;
        // The thread holds the DLL loaded until its very last instruction.
        HMODULE self = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                             reinterpret_cast<LPCWSTR>(&Notifier::ThreadMain), &self);
        auto* start = new (std::nothrow) ThreadStart{this, stop, self, seen};
        DWORD id = 0;
        HANDLE t = start ? ::CreateThread(nullptr, 0, &Notifier::ThreadMain, start, 0, &id) : nullptr;
        if (!t) {
            delete start;
            ::CloseHandle(stop);
            if (self) ::FreeLibrary(self);
            return;
        }
        thread_ = t;
        stop_ = stop;
        threadId_ = id;
    }

    // lock_ held: count the registration gone and, when none is left, hand back the
    // running thread for Finish to stop outside the lock.
    Running Forget() noexcept {
        if (const SharedBlock* s = Shared()) {
            SharedBlock::Guard g(*s);
            --g->counters.registeredCallbacks;
        }
        Running r;
        if (regs_.empty() && thread_) {
            r = {thread_, stop_, threadId_};
            thread_ = stop_ = nullptr;
            threadId_ = 0;
        }
        return r;
    }

    static void Finish(const Running& r) noexcept {
        if (!r.thread) return;
        ::SetEvent(r.stop);  // the thread closes the event itself
        // From inside a callback the notifier cannot wait for itself; it ends on return.
        if (::GetCurrentThreadId() != r.id) ::WaitForSingleObject(r.thread, INFINITE);
        ::CloseHandle(r.thread);
    }

    static DWORD WINAPI ThreadMain(void* param) {
        ThreadStart start = *static_cast<ThreadStart*>(param);
        delete static_cast<ThreadStart*>(param);
        while (::WaitForSingleObject(start.stop, 10) == WAIT_TIMEOUT) {
            start.notifier->Poll(start.seen);
        }
        ::CloseHandle(start.stop);
        ::FreeLibraryAndExitThread(start.module, 0);
        return 0;
    }

    void Poll(Snapshot& seen) noexcept {
        const SharedBlock* s = Shared();
        if (!s) return;
        Snapshot now;
        std::uint64_t generation;
        std::uint32_t epoch;
        {
            SharedBlock::Guard g(*s);
            if (g->holdNotifications) return;
            now = Take(*g);
            generation = g->generation;
            epoch = g->serviceEpoch;
        }
        Event events[3 * blk::kDeviceCount + 2];
        int n = 0;
        for (int d = 0; d < blk::kDeviceCount; ++d) {
            if (now.removed[d] == seen.removed[d]) continue;
            if (now.removed[d]) {
                events[n++] = {Event::StateChanged, d, DEVICE_STATE_NOTPRESENT, eConsole};
                events[n++] = {Event::Removed, d, 0, eConsole};
            } else {
                events[n++] = {Event::Added, d, 0, eConsole};
                events[n++] = {Event::StateChanged, d, DEVICE_STATE_ACTIVE, eConsole};
            }
        }
        // A default changed unannounced since the last look is taken as known, unreported.
        if (now.unannounced != seen.unannounced) seen.effectiveDefault = now.effectiveDefault;
        if (now.effectiveDefault != seen.effectiveDefault) {
            events[n++] = {Event::DefaultChanged, now.effectiveDefault, 0, eConsole};
            events[n++] = {Event::DefaultChanged, now.effectiveDefault, 0, eMultimedia};
        }
        seen = now;

        int sent = 0;
        if (n > 0) {
            std::vector<IMMNotificationClient*> clients;
            try {
                // A reference for the length of the calls, taken under the lock: a client
                // unregistered meanwhile and released by its owner lives until they return.
                std::lock_guard<std::mutex> lock(lock_);
                for (const Registration& r : regs_) {
                    if (r.epoch != epoch) continue;  // its service is gone: it hears nothing more
                    r.client->AddRef();
                    clients.push_back(r.client);
                }
            } catch (...) {
            }
            for (int i = 0; i < n; ++i) {
                const Event& e = events[i];
                const wchar_t* id = e.device >= 0 ? blk::kDeviceIds[e.device] : nullptr;
                for (IMMNotificationClient* c : clients) {
                    switch (e.kind) {
                        case Event::StateChanged: c->OnDeviceStateChanged(id, e.state); break;
                        case Event::Added: c->OnDeviceAdded(id); break;
                        case Event::Removed: c->OnDeviceRemoved(id); break;
                        case Event::DefaultChanged: c->OnDefaultDeviceChanged(eRender, e.role, id); break;
                    }
                    ++sent;
                }
            }
            for (IMMNotificationClient* c : clients) c->Release();
        }
        SharedBlock::Guard g(*s);
        g->counters.notificationsSent += sent;
        if (g->delivered < generation) g->delivered = generation;
    }

    std::mutex lock_;
    std::vector<Registration> regs_;
    HANDLE thread_ = nullptr;
    HANDLE stop_ = nullptr;
    DWORD threadId_ = 0;
};

Notifier g_notifier;

// ---- IAudioEndpointVolume ---------------------------------------------------------------

class Volume final : public IAudioEndpointVolume, Counted {
public:
    Volume(int device, std::uint32_t epoch, std::uint32_t serviceEpoch) noexcept
        : device_(device), epoch_(epoch), serviceEpoch_(serviceEpoch) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return QueryOne<IAudioEndpointVolume>(this, riid, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

    HRESULT STDMETHODCALLTYPE RegisterControlChangeNotify(IAudioEndpointVolumeCallback*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE UnregisterControlChangeNotify(IAudioEndpointVolumeCallback*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetChannelCount(UINT* count) override {
        if (!count) return E_POINTER;
        return WithDevice([&](blk::Block&, blk::Device& d) {
            *count = static_cast<UINT>(d.channelCount);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE SetMasterVolumeLevel(float, LPCGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMasterVolumeLevelScalar(float level, LPCGUID) override {
        return WithDevice([&](blk::Block& b, blk::Device& d) {
            if (!ValidLevel(level)) return E_INVALIDARG;
            if (const HRESULT refused = SetRefusal(b); FAILED(refused)) return refused;
            d.level = level;
            Record(b, device_, level, -1);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE GetMasterVolumeLevel(float*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMasterVolumeLevelScalar(float* level) override {
        if (!level) return E_POINTER;
        if (const SharedBlock* s = Shared()) {
            SharedBlock::Guard g(*s);
            ++g->counters.getMasterLevel;
        }
        std::uint64_t changed = 0;  // the generation of a change made after this read, to wait for
        const HRESULT hr = WithDevice([&](blk::Block& b, blk::Device& d) {
            if (b.failReads > 0) {
                --b.failReads;
                return E_FAIL;  // the output stays as the caller left it
            }
            if (b.readFails) return E_FAIL;
            *level = d.level;
            if (b.afterRead > 0 && --b.afterRead == 0) {
                if (b.afterReadChange == blk::kRemoveReadDevice) blk::Remove(d, true);
                if (b.afterReadChange == blk::kSwitchDefault) b.defaultDevice = 1 - device_;
                ++b.generation;
                if (!b.holdNotifications && b.counters.registeredCallbacks > 0) changed = b.generation;
            }
            return S_OK;
        });
        if (changed) WaitForDelivery(changed);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetChannelVolumeLevel(UINT, float, LPCGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetChannelVolumeLevelScalar(UINT channel, float level, LPCGUID) override {
        return WithDevice([&](blk::Block& b, blk::Device& d) {
            if (channel >= static_cast<UINT>(d.channelCount) || !ValidLevel(level)) return E_INVALIDARG;
            if (const HRESULT refused = SetRefusal(b); FAILED(refused)) return refused;
            d.channels[channel] = level;
            Record(b, device_, level, static_cast<int>(channel));
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE GetChannelVolumeLevel(UINT, float*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetChannelVolumeLevelScalar(UINT channel, float* level) override {
        if (!level) return E_POINTER;
        return WithDevice([&](blk::Block&, blk::Device& d) {
            if (channel >= static_cast<UINT>(d.channelCount)) return E_INVALIDARG;
            *level = d.channels[channel];
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE SetMute(WINBOOL mute, LPCGUID) override {
        return WithDevice([&](blk::Block&, blk::Device& d) {
            d.mute = mute ? 1 : 0;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE GetMute(WINBOOL* mute) override {
        if (!mute) return E_POINTER;
        return WithDevice([&](blk::Block&, blk::Device& d) {
            *mute = d.mute ? TRUE : FALSE;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE GetVolumeStepInfo(UINT*, UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE VolumeStepUp(LPCGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE VolumeStepDown(LPCGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryHardwareSupport(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVolumeRange(float*, float*, float*) override { return E_NOTIMPL; }

private:
    // Runs f on this object's device under the block's lock, unless the device went away
    // since the object was made.
    template <typename F>
    HRESULT WithDevice(F f) noexcept {
        const SharedBlock* s = Shared();
        if (!s) return E_FAIL;
        SharedBlock::Guard g(*s);
        if (const HRESULT dead = ServiceAnswer(*g, serviceEpoch_); FAILED(dead)) return dead;
        blk::Device& d = g->devices[device_];
        if (d.removed || d.epoch != epoch_) return AUDCLNT_E_DEVICE_INVALIDATED;
        return f(*g, d);
    }

    const int device_;
    const std::uint32_t epoch_;
    const std::uint32_t serviceEpoch_;
};

// ---- IMMDevice --------------------------------------------------------------------------

class Device final : public IMMDevice, Counted {
public:
    Device(int device, std::uint32_t serviceEpoch) noexcept : device_(device), serviceEpoch_(serviceEpoch) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return QueryOne<IMMDevice>(this, riid, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

    HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD, PROPVARIANT*, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        const SharedBlock* s = Shared();
        if (!s) return E_FAIL;
        std::uint32_t epoch;
        {
            SharedBlock::Guard g(*s);
            ++g->counters.activate;
            if (const HRESULT dead = ServiceAnswer(*g, serviceEpoch_); FAILED(dead)) return dead;
            if (g->devices[device_].removed) return AUDCLNT_E_DEVICE_INVALIDATED;
            epoch = g->devices[device_].epoch;
        }
        if (iid != __uuidof(IAudioEndpointVolume)) return E_NOINTERFACE;
        auto* v = new (std::nothrow) Volume(device_, epoch, serviceEpoch_);
        if (!v) return E_OUTOFMEMORY;
        *ppv = static_cast<IAudioEndpointVolume*>(v);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore** pp) override {
        if (pp) *pp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetId(LPWSTR* id) override {
        if (!id) return E_POINTER;
        *id = nullptr;
        if (const HRESULT dead = ServiceAnswer(serviceEpoch_); FAILED(dead)) return dead;
        const wchar_t* text = blk::kDeviceIds[device_];
        const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
        *id = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
        if (!*id) return E_OUTOFMEMORY;
        std::memcpy(*id, text, bytes);
        return S_OK;
    }
    // A removed device still answers here, with its state, as a real one does.
    HRESULT STDMETHODCALLTYPE GetState(DWORD* state) override {
        if (!state) return E_POINTER;
        const SharedBlock* s = Shared();
        if (!s) return E_FAIL;
        SharedBlock::Guard g(*s);
        *state = g->devices[device_].removed ? DEVICE_STATE_NOTPRESENT : DEVICE_STATE_ACTIVE;
        return S_OK;
    }

private:
    const int device_;
    const std::uint32_t serviceEpoch_;
};

// ---- IMMDeviceEnumerator ----------------------------------------------------------------

class Enumerator final : public IMMDeviceEnumerator, Counted {
public:
    Enumerator() noexcept : serviceEpoch_(ServiceEpoch()) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return QueryOne<IMMDeviceEnumerator>(this, riid, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

    HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow, DWORD, IMMDeviceCollection** pp) override {
        if (pp) *pp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole role, IMMDevice** pp) override {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        const SharedBlock* s = Shared();
        if (!s) return E_FAIL;
        std::int32_t device;
        {
            SharedBlock::Guard g(*s);
            ++g->counters.getDefaultEndpoint;
            if (const HRESULT dead = ServiceAnswer(*g, serviceEpoch_); FAILED(dead)) return dead;
            device = blk::EffectiveDefault(*g);
            // A device that appears inside this lookup: found by the next one.
            if (g->appearInLookup > 0 && --g->appearInLookup == 0) {
                g->noDevice = 0;
                ++g->generation;
            }
        }
        if (flow != eRender && flow != eCapture) return E_INVALIDARG;
        if (role != eConsole && role != eMultimedia && role != eCommunications) return E_INVALIDARG;
        if (flow != eRender || device == blk::kNoDefault) return E_NOTFOUND;  // no capture devices
        auto* d = new (std::nothrow) Device(device, serviceEpoch_);
        if (!d) return E_OUTOFMEMORY;
        *pp = d;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR id, IMMDevice** pp) override {
        if (!pp || !id) return E_POINTER;
        *pp = nullptr;
        if (const HRESULT dead = ServiceAnswer(serviceEpoch_); FAILED(dead)) return dead;
        for (int d = 0; d < blk::kDeviceCount; ++d) {
            if (std::wcscmp(id, blk::kDeviceIds[d]) != 0) continue;
            auto* dev = new (std::nothrow) Device(d, serviceEpoch_);
            if (!dev) return E_OUTOFMEMORY;
            *pp = dev;
            return S_OK;
        }
        return E_NOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(IMMNotificationClient* c) override {
        const SharedBlock* s = Shared();
        if (!s) return E_FAIL;
        {
            SharedBlock::Guard g(*s);
            ++g->counters.registerCalls;
            if (const HRESULT dead = ServiceAnswer(*g, serviceEpoch_); FAILED(dead)) return dead;
            if (g->refuseRegistrations > 0) {
                --g->refuseRegistrations;
                return g->refuseRegistrationsResult < 0 ? static_cast<HRESULT>(g->refuseRegistrationsResult) : E_FAIL;
            }
        }
        return g_notifier.Register(c, serviceEpoch_);
    }
    HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(IMMNotificationClient* c) override {
        return g_notifier.Unregister(c, serviceEpoch_);
    }

private:
    const std::uint32_t serviceEpoch_;
};

// ---- class factory ----------------------------------------------------------------------

class Factory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return QueryOne<IClassFactory>(this, riid, ppv);
    }
    // One static instance: it holds the DLL through LockServer only.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (const SharedBlock* s = Shared()) {
            SharedBlock::Guard g(*s);
            ++g->counters.createInstance;
        }
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* e = new (std::nothrow) Enumerator();
        if (!e) return E_OUTOFMEMORY;
        const HRESULT hr = e->QueryInterface(riid, ppv);
        e->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(WINBOOL lock) override {
        if (lock) ++g_serverLocks; else --g_serverLocks;
        return S_OK;
    }
};

Factory g_factory;

}  // namespace

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid != kClassMMDeviceEnumerator) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    const bool unused = g_localObjects.load() == 0 && g_serverLocks.load() == 0 && g_notifier.Idle();
    return unused ? S_OK : S_FALSE;
}
