// The one object through which the program reads and sets the master volume of the default
// playback device.
//
// The controller binds lazily: the first operation that needs the device binds the current
// default playback endpoint, and a failed binding is tried again, whole, by every later
// operation. It lets go of the binding when the default device changes or the bound device
// goes away (the endpoint source reports it as stale), and whenever a call on the bound
// endpoint fails: the audio service may have been restarted under it (a driver update), and
// the next operation binds afresh. A call that reports the device invalidated is made once
// more on the current default within the same operation, so that a vanished device never
// reads as 0 %. A device that vanishes while it is being bound gives way to its successor
// within the same attempt. When binding itself keeps failing, the enumerator the bindings are
// made through may belong to a service instance that is gone: RenewIfBindingKeepsFailing makes
// the source anew.
//
// Where a notification may be lost, the caller asks for the default device itself
// (RebindIfDefaultMoved).
//
// A read names the binding it came from. Setting a level read from one device on another
// would overwrite that device's own level, so a level is re-applied only on the binding it
// was read from (ReapplyVolume); a new volume (SetVolume) goes to the current default.
//
// Threads: the controller belongs to the thread that uses it (the program's GUI thread); the
// endpoint source's notifications, which come on system threads, only mark the binding stale.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kelvaro {

// AUDCLNT_E_DEVICE_INVALIDATED: the endpoint's device is gone.
inline constexpr long kDeviceInvalidated = static_cast<long>(0x88890004u);

// The volume controls of one bound playback endpoint. Results are HRESULT values.
// Destroying it releases the endpoint.
class AudioEndpoint {
public:
    virtual ~AudioEndpoint() = default;
    virtual long GetMasterLevel(float& level) = 0;  // leaves level alone when it fails
    virtual long SetMasterLevel(float level) = 0;
    // The bound device's identifier; empty when the system gave none.
    virtual std::wstring DeviceId() const = 0;
};

// Where bindings come from: the system's audio devices, or an in-memory stand-in.
class AudioEndpointSource {
public:
    virtual ~AudioEndpointSource() = default;
    // Binds the current default playback endpoint into `endpoint`; 0 on success, else the
    // code of the step that failed (endpoint then stays empty).
    virtual long BindDefault(std::unique_ptr<AudioEndpoint>& endpoint) = 0;
    // True once after the default device changed or the bound device went away or changed
    // state since the last call; clears the mark. May be marked from any thread.
    virtual bool TakeStale() = 0;
    // The identifier of the device that is the default playback endpoint now, asked of what
    // bindings are made through (for Core Audio: the enumerator's GetDefaultAudioEndpoint for
    // eRender and eConsole, then GetId), without binding it; empty when it cannot be told
    // (nothing made to ask through yet, no default, a failed call, no identifier given).
    virtual std::wstring DefaultDeviceId() = 0;
    // Lets go of what bindings are made through (for Core Audio: the device enumerator and
    // its device-change registration); the next BindDefault makes them anew. Called with no
    // binding held.
    virtual void Renew() = 0;
    // Called once, when the controller ends, after its binding is released.
    virtual void Close() = 0;
};

// The volume a read found, and the binding it was read from.
struct VolumeReading {
    int32_t percent = -1;   // 0 to 100; -1 when unknown (no binding, or the read failed)
    uint64_t binding = 0;   // the binding read from (counted from 1); 0 when there was none
};

class VolumeController {
public:
    // On the system's Core Audio devices. Makes no system call.
    VolumeController();
    explicit VolumeController(std::unique_ptr<AudioEndpointSource> source);
    // Releases the binding, then ends the source (for Core Audio: unregisters the device
    // notifications and releases the enumerator).
    ~VolumeController();
    VolumeController(const VolumeController&) = delete;
    VolumeController& operator=(const VolumeController&) = delete;

    // Binds if not bound (or no longer validly bound): 0 when a binding is held on return,
    // else the HRESULT of the step that failed.
    long Initialize();
    // The master volume in whole percent (0 to 100), with the binding it was read from; -1
    // when it is not known: no binding, or the bound endpoint's read failed (a vanished
    // device's read moves on, see above).
    VolumeReading ReadVolume();
    // Sets the master volume again to a level it read: on the binding the reading came from,
    // and only while that binding is held. Nothing is written when the reading is unknown or
    // the binding was let go or replaced since (the default changed, the device went away):
    // -1, and the next read binds the new default. Else the HRESULT of the set call; when it
    // reports the device invalidated, the binding is let go and the set is not repeated.
    int32_t ReapplyVolume(const VolumeReading& reading);
    // Sets the master volume, clamped to 0..100. -1 when there is no binding, else the
    // HRESULT of the set call. (The program sets only the master level: the general
    // controller's per-channel form and its mute have no code here.)
    int32_t SetMasterVolume(int32_t volume);

    // Which device the binding held now is on: its identifier, or, for a device the system
    // gave no identifier for, the binding's number; empty while nothing is bound. Binds nothing.
    std::wstring BoundDevice() const;

    // Asks the source which device is the default now and, when it is another one than the
    // device bound, lets the binding go and binds the default; gives whether it bound anew.
    // For the times a notification of a new default may never come (the audio service
    // restarted under the registration while its old enumerator still answers). Nothing
    // while nothing is bound (the next operation binds the default anyway), and nothing when
    // the default or the bound device cannot be told. The program calls it once a tick at
    // most, and only while a new default matters (DefaultDeviceCheck).
    bool RebindIfDefaultMoved();

    // After kFailedBindsBeforeRenewal binding attempts in a row failed for another reason than
    // "no device" (the enumerator's service gone), closes the source and lets the next
    // attempt make the enumerator and its device-change registration anew; gives whether it
    // did. The program calls it once a tick.
    static constexpr int kFailedBindsBeforeRenewal = 2;
    bool RenewIfBindingKeepsFailing();

private:
    // Runs call on the bound endpoint, binding first if needed; when it reports the device
    // invalidated, binds the current default and runs it there once more. Any failure of the
    // call lets the binding go. False when no binding could be made.
    template <typename Call>
    bool CallBound(Call call, long& result);

    std::unique_ptr<AudioEndpointSource> source_;
    std::unique_ptr<AudioEndpoint> endpoint_;
    uint64_t binding_ = 0;  // the number of the binding endpoint_ holds; raised at every binding
    int failedBinds_ = 0;   // binding attempts failed in a row, not counting "no device"
};

}  // namespace kelvaro
