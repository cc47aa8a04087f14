// The controller's endpoint source on the system's Core Audio devices.
#pragma once

#include <memory>

#include "volume/volume_controller.h"

namespace kelvaro {

// It uses COM on the thread that calls it, which must have initialised it (the program's GUI
// thread has its apartment for life): the source neither initialises nor ends COM. The first
// successful CoCreateInstance of MMDeviceEnumerator is kept, with a device-notification
// callback registered on it, for the controller's life. A binding is the default render
// endpoint for eConsole, activated for IAudioEndpointVolume. Close unregisters the callback
// and releases the enumerator.
std::unique_ptr<AudioEndpointSource> MakeCoreAudioEndpointSource();

}  // namespace kelvaro
