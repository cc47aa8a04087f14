// The controller's endpoint source on the system's Core Audio devices.
#pragma once

#include <memory>

#include "volume/volume_controller.h"

namespace kelvaro {

// Each binding attempt calls CoInitialize(NULL) on its thread; the first successful
// CoCreateInstance of MMDeviceEnumerator is kept, with a device-notification callback
// registered on it, for the controller's life. A binding is the default render endpoint
// for eConsole, activated for IAudioEndpointVolume. Close unregisters the callback,
// releases the enumerator and calls CoUninitialize once.
std::unique_ptr<AudioEndpointSource> MakeCoreAudioEndpointSource();

}  // namespace kelvaro
