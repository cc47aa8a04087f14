#include "volume/core_audio_endpoint.h"

#include <windows.h>
#include <endpointvolume.h>
#include <mmdeviceapi.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "win/scoped.h"

namespace kelvaro {

namespace {

using win::ComPtr;

// Watches the playback devices for the controller. Called on a system thread: it only
// marks the binding stale, and takes no lock but its own short one over the bound id.
class DeviceWatch final : public IMMNotificationClient {
public:
    // The id of the device now bound; empty when it is not known, and then every device
    // state change or removal counts.
    void Watch(std::wstring id) {
        std::lock_guard<std::mutex> lock(idLock_);
        boundId_ = std::move(id);
    }
    bool TakeStale() noexcept { return stale_.exchange(false); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) noexcept override {
        if (!ppv) return E_POINTER;
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IMMNotificationClient)) {
            AddRef();
            *ppv = static_cast<IMMNotificationClient*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() noexcept override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR id, DWORD) noexcept override {
        if (IsBound(id)) stale_ = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) noexcept override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR id) noexcept override {
        if (IsBound(id)) stale_ = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) noexcept override {
        if (flow == eRender && role == eConsole) stale_ = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) noexcept override {
        return S_OK;
    }

private:
    bool IsBound(LPCWSTR id) noexcept {
        try {
            std::lock_guard<std::mutex> lock(idLock_);
            return boundId_.empty() || (id && boundId_ == id);
        } catch (...) {
            return true;
        }
    }

    std::atomic<ULONG> refs_{0};
    std::atomic<bool> stale_{false};
    std::mutex idLock_;
    std::wstring boundId_;
};

// The device's identifier; empty when it gives none.
std::wstring IdOf(IMMDevice& device) {
    LPWSTR id = nullptr;
    const HRESULT hr = device.GetId(&id);
    const win::ScopedCoTaskMem owned(id);
    return SUCCEEDED(hr) && id ? std::wstring(id) : std::wstring();
}

class CoreAudioEndpoint final : public AudioEndpoint {
public:
    CoreAudioEndpoint(ComPtr<IAudioEndpointVolume> volume, std::wstring id)
        : volume_(std::move(volume)), id_(std::move(id)) {}

    long GetMasterLevel(float& level) override {
        return volume_ ? volume_->GetMasterVolumeLevelScalar(&level) : 0;
    }
    long SetMasterLevel(float level) override {
        return volume_ ? volume_->SetMasterVolumeLevelScalar(level, nullptr) : 0;
    }
    std::wstring DeviceId() const override { return id_; }

private:
    ComPtr<IAudioEndpointVolume> volume_;
    std::wstring id_;
};

class CoreAudioSource final : public AudioEndpointSource {
public:
    // COM is the calling thread's own: the program's GUI thread has its apartment for life.
    long BindDefault(std::unique_ptr<AudioEndpoint>& endpoint) override {
        try {
            if (!enumerator_) {
                const HRESULT hr = CreateEnumerator();
                if (hr != S_OK) return hr;
            }
            // Registered at the first binding through this enumerator; a registration refused
            // is asked for again at the next binding: without it a new default device would go
            // unnoticed.
            if (!registered_) Register();
            ComPtr<IMMDevice> device;
            const HRESULT r = enumerator_->GetDefaultAudioEndpoint(eRender, eConsole, &device);
            if (!device) return r;

            std::wstring text = IdOf(*device.Get());
            watch_->Watch(text);

            ComPtr<IAudioEndpointVolume> volume;
            const HRESULT a = device->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_INPROC_SERVER, nullptr,
                                               reinterpret_cast<void**>(volume.GetAddressOf()));
            if (!volume) return a;
            endpoint = std::make_unique<CoreAudioEndpoint>(std::move(volume), std::move(text));
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    // Asked through the enumerator the bindings are made through: after an audio service
    // restart that dropped the registration, it may still answer.
    std::wstring DefaultDeviceId() override {
        try {
            if (!enumerator_) return {};
            ComPtr<IMMDevice> device;
            if (FAILED(enumerator_->GetDefaultAudioEndpoint(eRender, eConsole, &device)) || !device) return {};
            return IdOf(*device.Get());
        } catch (...) {
            return {};
        }
    }

    bool TakeStale() override { return watch_ && watch_->TakeStale(); }

    // The enumerator and its registration go; the watch stays, for the registration made
    // through the next enumerator (and for the old one, if it could not be ended).
    void Renew() override {
        Unregister();
        enumerator_.Reset();
    }

    void Close() override {
        Unregister();
        enumerator_.Reset();
        // A registration that could not be ended may still call the watch: it is kept.
        if (orphaned_) static_cast<void>(watch_.Detach());
        watch_.Reset();
    }

private:
    HRESULT CreateEnumerator() {
        ComPtr<IMMDeviceEnumerator> enumerator;
        const HRESULT hr = ::CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                                              IID_PPV_ARGS(enumerator.GetAddressOf()));
        if (hr != S_OK) return hr;
        if (!enumerator) return E_POINTER;
        if (!watch_) watch_ = ComPtr<DeviceWatch>(new DeviceWatch());
        enumerator_ = std::move(enumerator);
        return S_OK;
    }

    void Register() {
        registered_ = SUCCEEDED(enumerator_->RegisterEndpointNotificationCallback(watch_.Get()));
    }

    void Unregister() {
        if (registered_ && enumerator_ && FAILED(enumerator_->UnregisterEndpointNotificationCallback(watch_.Get())))
            orphaned_ = true;
        registered_ = false;
    }

    // All are touched only on the controller's thread.
    ComPtr<IMMDeviceEnumerator> enumerator_;
    ComPtr<DeviceWatch> watch_;
    bool registered_ = false;
    bool orphaned_ = false;  // a registration of the watch could not be ended
};

}  // namespace

std::unique_ptr<AudioEndpointSource> MakeCoreAudioEndpointSource() {
    return std::make_unique<CoreAudioSource>();
}

}  // namespace kelvaro
