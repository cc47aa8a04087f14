// The name of the lock that makes the saves of one settings file one at a time, whoever makes
// them: every instance of the program, in every logon session of the computer (the autostart
// value starts one for each user who signs in, and all of them keep the one file beside the exe).
#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

// The kernel object name of the lock for a file, from its full path already case-folded (so
// that two spellings of one path give one name): in the Global\ namespace, which every session
// shares, followed by a hash of the path, so that the name holds no further backslash and has
// one short length whatever the path (a kernel object's name is at most MAX_PATH characters).
// Two files whose hashes meet would only take turns with each other.
std::wstring SaveLockName(std::wstring_view foldedPath);

}  // namespace kelvaro
