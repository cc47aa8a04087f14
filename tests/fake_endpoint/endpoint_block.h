// Layout of the shared-memory block between fake_endpoint.dll and the control library.
// Internal to this folder: tests use endpoint_control.h.
//
// Every field is read and written only while the block's named mutex is held (the block's
// name + ".lock"); the DLL and any number of control processes may have it open at once.
#pragma once

#include <cstdint>

namespace kelvaro::fake_endpoint::block {

inline constexpr std::uint32_t kMagic = 0x4B465045;  // "EPFK"
inline constexpr std::uint32_t kVersion = 4;
inline constexpr int kDeviceCount = 2;               // device 0 is "A", 1 is "B"
inline constexpr int kMaxChannels = 8;
inline constexpr std::uint32_t kRecordCapacity = 16384;
inline constexpr std::int32_t kNoDefault = -1;

// What happens right after a read, when the block's afterRead count runs out.
inline constexpr std::int32_t kRemoveReadDevice = 1;   // the device that was read is removed
inline constexpr std::int32_t kSwitchDefault = 2;      // the other device becomes the preferred default

inline constexpr wchar_t kDefaultName[] = L"KelvaroFakeEndpoint";
inline constexpr wchar_t kNameVariable[] = L"KELVARO_FAKE_ENDPOINT";
inline constexpr wchar_t kLockSuffix[] = L".lock";

// Device identifiers as GetId reports them and GetDevice accepts them.
inline constexpr const wchar_t* kDeviceIds[kDeviceCount] = {
    L"{0.0.0.00000000}.{fake-endpoint-a}",
    L"{0.0.0.00000000}.{fake-endpoint-b}",
};

struct Device {
    float level;                    // master level scalar, 0.0 to 1.0
    float channels[kMaxChannels];   // channel level scalars
    std::int32_t channelCount;
    std::int32_t mute;
    std::int32_t removed;
    // Raised at every removal: objects handed out before it stay invalid after a restore,
    // as a real endpoint's objects do once the device went away.
    std::uint32_t epoch;
};

struct Record {
    std::uint64_t time;      // FILETIME as one number (100 ns units since 1601)
    std::int32_t device;
    float level;
    std::int32_t channel;    // -1 for the master level
    std::int32_t reserved;
};

struct Counters {
    std::int32_t createInstance;        // IClassFactory::CreateInstance calls
    std::int32_t getDefaultEndpoint;    // GetDefaultAudioEndpoint calls
    std::int32_t activate;              // IMMDevice::Activate calls
    std::int32_t getMasterLevel;        // GetMasterVolumeLevelScalar calls
    std::int32_t liveObjects;           // enumerators, devices and volume objects alive now
    std::int32_t registeredCallbacks;   // IMMNotificationClient registrations held now
    std::int32_t notificationsSent;     // IMMNotificationClient method calls made
    std::int32_t refusedSets;           // master and channel sets refused (RefuseSets)
    std::int32_t registerCalls;         // RegisterEndpointNotificationCallback calls, refused ones too
};

struct Block {
    std::uint32_t magic;
    std::uint32_t version;
    std::int32_t defaultDevice;     // the preferred default, 0 or 1
    std::int32_t noDevice;          // GetDefaultAudioEndpoint fails with E_NOTFOUND
    std::int32_t readFails;         // GetMasterVolumeLevelScalar fails
    std::int32_t holdNotifications; // the DLL's notifier delivers nothing while set
    std::int32_t failReads;         // the next this many GetMasterVolumeLevelScalar calls fail
    std::int32_t appearInLookup;    // > 0: the lookup that counts it down to 0 turns noDevice off
    std::int32_t afterRead;         // > 0: the successful read that counts it down to 0 makes
    std::int32_t afterReadChange;   //      this change (kRemoveReadDevice, kSwitchDefault)
    std::int32_t refuseSetsResult;  // non-zero: master and channel sets made at a time in
    std::uint64_t refuseSetsFrom;   //   [from, until) (FILETIME) fail with it and change nothing
    std::uint64_t refuseSetsUntil;
    std::int32_t refuseRegistrations;       // > 0: the next this many registrations of a
    std::int32_t refuseRegistrationsResult; //   notification client fail with this result
    std::uint32_t unannouncedDefault;  // raised by every change of the default that no notifier
                                       //   is to report (SetDefaultUnannounced)
    std::uint32_t serviceEpoch;     // raised by every restart of the audio service
    std::int32_t deadServiceResult; // what objects of an earlier service epoch answer
    Device devices[kDeviceCount];
    std::uint64_t generation;       // raised by every change made from the control side
    std::uint64_t delivered;        // the generation whose notifications a DLL has sent
    Counters counters;
    std::uint64_t recordCount;      // sets recorded so far; entry i is records[i % capacity]
    Record records[kRecordCapacity];
};

inline void InitialState(Block& b) {
    b.defaultDevice = 0;
    b.noDevice = 0;
    b.readFails = 0;
    b.holdNotifications = 0;
    b.failReads = 0;
    b.appearInLookup = 0;
    b.afterRead = 0;
    b.afterReadChange = 0;
    b.refuseSetsResult = 0;
    b.refuseSetsFrom = 0;
    b.refuseSetsUntil = 0;
    b.refuseRegistrations = 0;
    b.refuseRegistrationsResult = 0;
    for (int d = 0; d < kDeviceCount; ++d) {
        Device& dev = b.devices[d];
        dev.level = d == 0 ? 0.5f : 0.25f;
        for (float& c : dev.channels) c = dev.level;
        dev.channelCount = 2;
        dev.mute = 0;
        dev.removed = 0;
    }
}

// Removing a device invalidates every volume object handed out for it until then.
inline void Remove(Device& d, bool removed) {
    if (removed && !d.removed) ++d.epoch;
    d.removed = removed ? 1 : 0;
}

// The device GetDefaultAudioEndpoint hands out: the preferred one if present, else the
// other if present; none while the 'no device' switch is on.
inline std::int32_t EffectiveDefault(const Block& b) {
    if (b.noDevice) return kNoDefault;
    const std::int32_t preferred = b.defaultDevice == 1 ? 1 : 0;
    if (!b.devices[preferred].removed) return preferred;
    if (!b.devices[1 - preferred].removed) return 1 - preferred;
    return kNoDefault;
}

}  // namespace kelvaro::fake_endpoint::block
