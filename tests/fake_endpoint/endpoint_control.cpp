#include "endpoint_control.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "shared_block.h"

namespace kelvaro::fake_endpoint {

namespace blk = block;
static_assert(EndpointControl::kRecordCapacity == blk::kRecordCapacity);

namespace {

int Index(Device d) {
    const auto i = static_cast<int>(d);
    if (i < 0 || i >= blk::kDeviceCount) throw std::invalid_argument("no such fake device");
    return i;
}

}  // namespace

const wchar_t* DeviceId(Device device) { return blk::kDeviceIds[Index(device)]; }

struct EndpointControl::Impl {
    std::wstring name;
    SharedBlock shared;

    // Runs f on the block under its lock; a change raises the generation the DLL's
    // notifier acknowledges.
    template <typename F>
    auto Change(F f) {
        SharedBlock::Guard g(shared);
        ++g->generation;
        return f(*g);
    }
    template <typename F>
    auto Read(F f) const {
        SharedBlock::Guard g(shared);
        return f(*g);
    }
};

EndpointControl::EndpointControl(const std::wstring& name) : impl_(std::make_unique<Impl>()) {
    impl_->name = name;
    if (!impl_->shared.Open(name)) throw std::runtime_error("cannot open the fake endpoint's block");
}

EndpointControl EndpointControl::CreateUnique() {
    static std::atomic<unsigned> serial{0};
    std::wstring name = std::wstring(blk::kDefaultName) + L"-" +
                        std::to_wstring(::GetCurrentProcessId()) + L"-" +
                        std::to_wstring(::GetTickCount()) + L"-" + std::to_wstring(++serial);
    if (!::SetEnvironmentVariableW(blk::kNameVariable, name.c_str()))
        throw std::runtime_error("cannot set KELVARO_FAKE_ENDPOINT");
    return EndpointControl(name);
}

EndpointControl::~EndpointControl() = default;
EndpointControl::EndpointControl(EndpointControl&&) noexcept = default;
EndpointControl& EndpointControl::operator=(EndpointControl&&) noexcept = default;

const std::wstring& EndpointControl::Name() const { return impl_->name; }

void EndpointControl::Reset() {
    impl_->Change([](blk::Block& b) { blk::InitialState(b); });
}

void EndpointControl::SetLevel(Device device, float level) {
    const int i = Index(device);
    impl_->Change([&](blk::Block& b) { b.devices[i].level = level; });
}

float EndpointControl::Level(Device device) const {
    const int i = Index(device);
    return impl_->Read([&](const blk::Block& b) { return b.devices[i].level; });
}

float EndpointControl::ChannelLevel(Device device, int channel) const {
    const int i = Index(device);
    if (channel < 0 || channel >= blk::kMaxChannels) throw std::invalid_argument("no such channel");
    return impl_->Read([&](const blk::Block& b) { return b.devices[i].channels[channel]; });
}

void EndpointControl::SetMuted(Device device, bool muted) {
    const int i = Index(device);
    impl_->Change([&](blk::Block& b) { b.devices[i].mute = muted ? 1 : 0; });
}

bool EndpointControl::Muted(Device device) const {
    const int i = Index(device);
    return impl_->Read([&](const blk::Block& b) { return b.devices[i].mute != 0; });
}

void EndpointControl::SetDefault(Device device) {
    const int i = Index(device);
    impl_->Change([&](blk::Block& b) { b.defaultDevice = i; });
}

void EndpointControl::SetDefaultUnannounced(Device device) {
    const int i = Index(device);
    impl_->Change([&](blk::Block& b) {
        b.defaultDevice = i;
        ++b.unannouncedDefault;
    });
}

std::optional<Device> EndpointControl::CurrentDefault() const {
    const std::int32_t d = impl_->Read([](const blk::Block& b) { return blk::EffectiveDefault(b); });
    if (d == blk::kNoDefault) return std::nullopt;
    return static_cast<Device>(d);
}

void EndpointControl::SetRemoved(Device device, bool removed) {
    const int i = Index(device);
    impl_->Change([&](blk::Block& b) { blk::Remove(b.devices[i], removed); });
}

bool EndpointControl::Removed(Device device) const {
    const int i = Index(device);
    return impl_->Read([&](const blk::Block& b) { return b.devices[i].removed != 0; });
}

void EndpointControl::SetNoDevice(bool on) {
    impl_->Change([&](blk::Block& b) { b.noDevice = on ? 1 : 0; });
}

void EndpointControl::SetReadFails(bool on) {
    impl_->Change([&](blk::Block& b) { b.readFails = on ? 1 : 0; });
}

void EndpointControl::RefuseSets(long result, std::uint64_t fromFileTime, std::uint64_t untilFileTime) {
    impl_->Change([&](blk::Block& b) {
        b.refuseSetsResult = static_cast<std::int32_t>(result);
        b.refuseSetsFrom = fromFileTime;
        b.refuseSetsUntil = untilFileTime;
    });
}

void EndpointControl::RestartService(long deadResult) {
    impl_->Change([&](blk::Block& b) {
        b.deadServiceResult = static_cast<std::int32_t>(deadResult);
        ++b.serviceEpoch;
    });
}

void EndpointControl::RefuseRegistrations(int n, long result) {
    impl_->Change([&](blk::Block& b) {
        b.refuseRegistrations = n > 0 ? n : 0;
        b.refuseRegistrationsResult = static_cast<std::int32_t>(result);
    });
}

void EndpointControl::FailNextReads(int n) {
    impl_->Change([&](blk::Block& b) { b.failReads = n > 0 ? n : 0; });
}

int EndpointControl::ReadsLeftToFail() const {
    return impl_->Read([](const blk::Block& b) { return b.failReads; });
}

void EndpointControl::AppearInLookup(int n) {
    impl_->Change([&](blk::Block& b) { b.appearInLookup = n > 0 ? n : 0; });
}

void EndpointControl::ChangeAfterRead(ReadChange change, int n) {
    const std::int32_t code = change == ReadChange::RemoveDevice ? blk::kRemoveReadDevice : blk::kSwitchDefault;
    impl_->Change([&](blk::Block& b) {
        b.afterRead = n > 0 ? n : 0;
        b.afterReadChange = code;
    });
}

bool EndpointControl::ChangeAfterReadPending() const {
    return impl_->Read([](const blk::Block& b) { return b.afterRead > 0; });
}

void EndpointControl::SetHoldNotifications(bool on) {
    impl_->Change([&](blk::Block& b) { b.holdNotifications = on ? 1 : 0; });
}

std::uint64_t EndpointControl::SetCount() const {
    return impl_->Read([](const blk::Block& b) { return b.recordCount; });
}

std::vector<SetRecord> EndpointControl::SetsSince(std::uint64_t index) const {
    std::vector<SetRecord> out;
    out.reserve(kRecordCapacity);
    impl_->Read([&](const blk::Block& b) {
        const std::uint64_t end = b.recordCount;
        std::uint64_t i = end > kRecordCapacity ? end - kRecordCapacity : 0;
        if (index > i) i = index;
        for (; i < end; ++i) {
            const blk::Record& r = b.records[i % kRecordCapacity];
            out.push_back({r.time, static_cast<Device>(r.device), r.level, r.channel});
        }
        return 0;
    });
    return out;
}

Counters EndpointControl::GetCounters() const {
    return impl_->Read([](const blk::Block& b) {
        const blk::Counters& c = b.counters;
        Counters out;
        out.createInstance = c.createInstance;
        out.getDefaultEndpoint = c.getDefaultEndpoint;
        out.activate = c.activate;
        out.getMasterLevel = c.getMasterLevel;
        out.liveObjects = c.liveObjects;
        out.registeredCallbacks = c.registeredCallbacks;
        out.notificationsSent = c.notificationsSent;
        out.refusedSets = c.refusedSets;
        out.registerCalls = c.registerCalls;
        return out;
    });
}

bool EndpointControl::WaitForNotifications(std::chrono::milliseconds timeout) const {
    const std::uint64_t target = impl_->Read([](const blk::Block& b) { return b.generation; });
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (impl_->Read([](const blk::Block& b) { return b.delivered; }) >= target) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace kelvaro::fake_endpoint
