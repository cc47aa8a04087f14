// Stands in for the default browser in the homepage test: registered as the command that
// opens https addresses, it writes the address it was given to the file named first.
//   url_logger.exe <log file> <address>
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const std::wstring address = argv[2];
    HANDLE log = ::CreateFileW(argv[1], FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (log == INVALID_HANDLE_VALUE) return 1;
    const std::string line = std::string(address.begin(), address.end()) + "\n";
    DWORD written = 0;
    ::WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    ::CloseHandle(log);
    return 0;
}
