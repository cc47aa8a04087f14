#include "volume/volume_controller.h"

#include <utility>

#include "volume/core_audio_endpoint.h"
#include "volume/volume_rules.h"

namespace kelvaro {

namespace {
constexpr long kNoEndpoint = static_cast<long>(0x80004003u);  // E_POINTER
// E_NOTFOUND from GetDefaultAudioEndpoint: the service answered, and there is no device.
constexpr long kNoDevice = static_cast<long>(0x80070490u);

bool Failed(long hr) { return hr < 0; }
}

VolumeController::VolumeController() : VolumeController(MakeCoreAudioEndpointSource()) {}

VolumeController::VolumeController(std::unique_ptr<AudioEndpointSource> source)
    : source_(std::move(source)) {}

VolumeController::~VolumeController() {
    endpoint_.reset();
    source_->Close();
}

long VolumeController::Initialize() {
    if (source_->TakeStale()) endpoint_.reset();
    if (endpoint_) return 0;
    std::unique_ptr<AudioEndpoint> bound;
    long hr = source_->BindDefault(bound);
    // The default device vanished while it was being bound: its successor is bound instead.
    if (!bound && hr == kDeviceInvalidated) hr = source_->BindDefault(bound);
    if (!bound) {
        if (hr == kNoDevice) {
            failedBinds_ = 0;  // the service answered: nothing to renew
        } else if (failedBinds_ < kFailedBindsBeforeRenewal) {
            ++failedBinds_;
        }
        return hr != 0 ? hr : kNoEndpoint;  // 0 always means a binding is held
    }
    failedBinds_ = 0;
    endpoint_ = std::move(bound);
    ++binding_;
    return 0;
}

bool VolumeController::RenewIfBindingKeepsFailing() {
    if (failedBinds_ < kFailedBindsBeforeRenewal) return false;
    failedBinds_ = 0;
    endpoint_.reset();
    source_->Renew();
    return true;
}

bool VolumeController::RebindIfDefaultMoved() {
    if (!endpoint_) return false;
    const std::wstring bound = endpoint_->DeviceId();
    if (bound.empty()) return false;
    const std::wstring now = source_->DefaultDeviceId();
    if (now.empty() || now == bound) return false;
    endpoint_.reset();
    return Initialize() == 0;
}

std::wstring VolumeController::BoundDevice() const {
    if (!endpoint_) return {};
    std::wstring id = endpoint_->DeviceId();
    return id.empty() ? L"#" + std::to_wstring(binding_) : id;
}

template <typename Call>
bool VolumeController::CallBound(Call call, long& result) {
    if (Initialize() != 0) return false;
    result = call(*endpoint_);
    if (result != kDeviceInvalidated) {
        // Any other failure: the endpoint may be a dead service's; the next call binds afresh.
        if (Failed(result)) endpoint_.reset();
        return true;
    }
    // The device went away under the binding (even one made just now, if it vanished in
    // between): the call goes once more to the current default.
    endpoint_.reset();
    if (Initialize() != 0) return false;
    result = call(*endpoint_);
    if (Failed(result)) endpoint_.reset();
    return true;
}

VolumeReading VolumeController::ReadVolume() {
    float level = 0.0f;
    long hr = 0;
    if (!CallBound([&](AudioEndpoint& e) { return e.GetMasterLevel(level); }, hr)) return {};
    // Read from the binding held now: CallBound may have moved to the current default.
    VolumeReading reading;
    reading.binding = endpoint_ ? binding_ : 0;
    if (hr >= 0 && endpoint_) reading.percent = PercentFromLevel(level);
    return reading;
}

int32_t VolumeController::ReapplyVolume(const VolumeReading& reading) {
    if (reading.percent < 0 || reading.binding == 0) return -1;
    if (source_->TakeStale()) endpoint_.reset();
    if (!endpoint_ || binding_ != reading.binding) return -1;
    const long hr = endpoint_->SetMasterLevel(LevelFromPercent(reading.percent));
    if (Failed(hr)) endpoint_.reset();  // not repeated: the level was this device's
    return static_cast<int32_t>(hr);
}

int32_t VolumeController::SetMasterVolume(int32_t volume) {
    const float level = LevelFromPercent(volume);
    long hr = 0;
    const bool bound = CallBound([&](AudioEndpoint& e) { return e.SetMasterLevel(level); }, hr);
    return bound ? static_cast<int32_t>(hr) : -1;
}

}  // namespace kelvaro
