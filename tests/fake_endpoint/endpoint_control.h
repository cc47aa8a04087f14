// Drives the tests' audio endpoint (fake_endpoint.dll) from a test process.
//
// fake_endpoint.dll stands in for the system's MMDeviceEnumerator class (scripts/test
// registers it in the test prefix). It models two playback devices, A and B, whose state
// lives in a named shared-memory block; this library opens that block and reads and
// changes it. The DLL finds the block through the environment variable
// KELVARO_FAKE_ENDPOINT, read when it first needs the block (default
// "KelvaroFakeEndpoint"), so every test process should use a block of its own:
//
//     auto endpoint = EndpointControl::CreateUnique();   // sets the variable here
//     endpoint.SetLevel(Device::A, 0.3f);
//     ... code under test creates MMDeviceEnumerator, or a child process inherits the
//         variable ...
//     auto sets = endpoint.SetsSince(0);                 // every level set, in order
//
// What the DLL does with the state:
// - GetDefaultAudioEndpoint(eRender, any role) gives the preferred default device if it is
//   not removed, else the other one if that is not removed; with the 'no device' switch
//   on, or both removed, it fails with E_NOTFOUND (0x80070490). eCapture always fails so.
// - Volume objects of a removed device answer AUDCLNT_E_DEVICE_INVALIDATED (0x88890004),
//   and stay invalid after the device is restored; Activate on a removed device fails so
//   too. GetId and GetState still answer (state DEVICE_STATE_NOTPRESENT).
// - With 'read fails' on, or while reads are left to fail (FailNextReads),
//   GetMasterVolumeLevelScalar returns E_FAIL and leaves its output untouched.
// - AppearInLookup(n): the n-th GetDefaultAudioEndpoint call from now answers as the state
//   says (with 'no device' on: E_NOTFOUND), then turns 'no device' off before it returns: a
//   device appears inside that lookup, and the next one finds it.
// - ChangeAfterRead(change, n): right after the n-th successful GetMasterVolumeLevelScalar
//   from now, on whichever device, the device it read is removed (RemoveDevice) or the other
//   device becomes the preferred default (SwitchDefault). Unless notifications are held, that
//   read returns only once the DLL's notifier has sent the change's notifications (at most 2 s
//   later, and only while a client has a callback registered): as if the system reported the
//   change the moment the read was done, before its caller's next call.
// - Levels outside 0.0..1.0 and channels beyond the channel count (2) give E_INVALIDARG.
//   Every accepted master or channel set is recorded with its time.
// - RefuseSets(hr, from, until): a master or channel set made at a time in [from, until)
//   (FILETIME) returns hr and changes nothing, as an endpoint of an audio service that is
//   restarting does; it is counted (refusedSets), not recorded.
// - RestartService(hr): the audio service goes and comes back. Every enumerator, device and
//   volume object handed out before answers hr from then on (GetId too); notifications no
//   longer reach clients registered through such an enumerator, and unregistering through it
//   answers hr (the registration is gone with the service all the same). Enumerators made
//   after it work as before.
// - SetDefaultUnannounced(device): the preferred default changes and no notifier ever reports
//   it (as after an audio service restart that dropped the registration while its old
//   enumerator still answers); other changes seen at the same look are reported as usual.
// - RefuseRegistrations(n, hr): the next n RegisterEndpointNotificationCallback calls fail
//   with hr and register nothing; every call is counted (registerCalls).
// - While a client has an IMMNotificationClient registered, a thread of the DLL checks the
//   block every 10 ms and reports what changed since its last look: a removal as
//   OnDeviceStateChanged(id, DEVICE_STATE_NOTPRESENT) then OnDeviceRemoved(id), a restore
//   as OnDeviceAdded(id) then OnDeviceStateChanged(id, DEVICE_STATE_ACTIVE), and a change
//   of the device GetDefaultAudioEndpoint would give as OnDefaultDeviceChanged(eRender,
//   eConsole, id) then (eRender, eMultimedia, id), id null when there is none. A change
//   undone within one period is not reported. As with the system's enumerator, a
//   registration takes no reference on the client and lasts until it is unregistered,
//   even after the enumerator it was made through is released.
//
// All members may be called from any thread. Construction throws std::runtime_error when
// the block cannot be opened; nothing else throws but std::bad_alloc.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvaro::fake_endpoint {

enum class Device : std::int32_t { A = 0, B = 1 };

// A change made right after a read (ChangeAfterRead).
enum class ReadChange { RemoveDevice, SwitchDefault };

// The identifier IMMDevice::GetId reports for a device.
const wchar_t* DeviceId(Device device);

// One accepted level set, as the DLL recorded it.
struct SetRecord {
    std::uint64_t time;    // FILETIME (100 ns units since 1601, UTC) as one number
    Device device;
    float level;
    std::int32_t channel;  // -1 for the master level, else the endpoint's channel number
};

// Counts kept by the DLL, over every process that uses the block. The first four only
// grow, and so does registerCalls. liveObjects and registeredCallbacks are gauges: they fall again when objects are
// released or callbacks unregistered (not when a process ends without releasing).
struct Counters {
    std::int32_t createInstance = 0;       // IClassFactory::CreateInstance (CoCreateInstance)
    std::int32_t getDefaultEndpoint = 0;   // GetDefaultAudioEndpoint calls
    std::int32_t activate = 0;             // IMMDevice::Activate calls
    std::int32_t getMasterLevel = 0;       // GetMasterVolumeLevelScalar calls
    std::int32_t liveObjects = 0;          // enumerators, devices, volume objects alive
    std::int32_t registeredCallbacks = 0;  // IMMNotificationClient registrations held
    std::int32_t notificationsSent = 0;    // IMMNotificationClient method calls made
    std::int32_t refusedSets = 0;          // sets refused by RefuseSets
    std::int32_t registerCalls = 0;        // RegisterEndpointNotificationCallback calls, refused too
};

class EndpointControl {
public:
    // The most recent sets the block keeps; older ones are overwritten.
    static constexpr std::size_t kRecordCapacity = 16384;

    // Opens the block of that name, creating it in its initial state if it does not exist:
    // devices A (level 0.5) and B (level 0.25), both present and unmuted, two channels
    // each at the device's level, A the default, every switch off.
    explicit EndpointControl(const std::wstring& name);

    // Picks a block name no other process uses, sets KELVARO_FAKE_ENDPOINT to it in this
    // process's environment (child processes inherit it) and opens that block. Call it
    // before this process first creates an MMDeviceEnumerator.
    static EndpointControl CreateUnique();

    ~EndpointControl();
    EndpointControl(EndpointControl&&) noexcept;
    EndpointControl& operator=(EndpointControl&&) noexcept;
    EndpointControl(const EndpointControl&) = delete;
    EndpointControl& operator=(const EndpointControl&) = delete;

    const std::wstring& Name() const;

    // Puts the devices and switches back to the initial state; the record of sets, the
    // counters and the service's epoch stay.
    void Reset();

    // The device state, as the system would change it (not recorded as sets).
    void SetLevel(Device device, float level);
    float Level(Device device) const;
    float ChannelLevel(Device device, int channel) const;
    void SetMuted(Device device, bool muted);
    bool Muted(Device device) const;

    // The preferred default device; removing it makes the other one the default.
    void SetDefault(Device device);
    // The same, and no notification of it is ever sent.
    void SetDefaultUnannounced(Device device);
    // The device GetDefaultAudioEndpoint gives now, if any.
    std::optional<Device> CurrentDefault() const;

    // Removing a device invalidates every volume object handed out for it.
    void SetRemoved(Device device, bool removed);
    bool Removed(Device device) const;

    void SetNoDevice(bool on);     // GetDefaultAudioEndpoint fails with E_NOTFOUND
    void SetReadFails(bool on);    // GetMasterVolumeLevelScalar fails with E_FAIL
    // While on, the DLL delivers no notifications; changes made meanwhile are reported
    // once it is off again.
    void SetHoldNotifications(bool on);

    // The switches that fire inside one call (see above); a count of 0 disarms them, and
    // Reset disarms all. They stay armed until they fire.
    void RefuseSets(long result, std::uint64_t fromFileTime, std::uint64_t untilFileTime);
    void RestartService(long deadResult);
    void RefuseRegistrations(int n, long result);
    void FailNextReads(int n);        // the next n reads fail with E_FAIL
    int ReadsLeftToFail() const;
    void AppearInLookup(int n);
    void ChangeAfterRead(ReadChange change, int n = 1);
    bool ChangeAfterReadPending() const;  // armed and not yet fired

    // The number of sets recorded so far: pass it to SetsSince later to get what follows.
    std::uint64_t SetCount() const;
    // The sets recorded from index on, oldest first. If more than kRecordCapacity sets
    // came since, only the newest kRecordCapacity are there.
    std::vector<SetRecord> SetsSince(std::uint64_t index) const;

    Counters GetCounters() const;

    // Waits until a DLL's notifier has looked at every change made so far through any
    // control and sent its notifications. False when the time runs out (no client has a
    // callback registered, or notifications are held).
    bool WaitForNotifications(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kelvaro::fake_endpoint
