#include <windows.h>

#include <cstdlib>

#include "app/program.h"

int WINAPI WinMain(HINSTANCE module, HINSTANCE, LPSTR, int) { return kelvaro::RunProgram(module); }

// The C++ runtime's default terminate handler writes the pending exception's demangled type
// to stderr before it aborts; a GUI program has no stderr to write to, and that handler
// links in the whole demangler and printf (about 70 KiB of the exe). This one only aborts,
// as the default does after its message.
namespace __gnu_cxx {
[[noreturn]] void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
