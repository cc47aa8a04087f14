// What the in-process tests of the program's handlers put in place of the system outside the
// window: no playback device, and a shell that takes every icon and tells whether one is up.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>

#include "volume/volume_controller.h"

namespace kelvaro::wintest {

// No playback device: every binding fails as with no device (ERROR_NOT_FOUND), so the
// controller reads no volume and sets none.
class NoDeviceSource final : public AudioEndpointSource {
public:
    long BindDefault(std::unique_ptr<AudioEndpoint>&) override { return static_cast<long>(0x80070490u); }
    bool TakeStale() override { return false; }
    std::wstring DefaultDeviceId() override { return {}; }
    void Renew() override {}
    void Close() override {}
};

// A shell (Shell_NotifyIconW) that takes every icon; g_iconInArea tells whether one is in its
// area: set by an add or a change, cleared by a removal. A test clears it before it starts.
extern bool g_iconInArea;
BOOL WINAPI RecordingShell(DWORD message, NOTIFYICONDATAW* data);

}  // namespace kelvaro::wintest
