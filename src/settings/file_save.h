// Putting a file's new bytes in its place so that the name never goes missing and the last good
// copy is never deleted: the bytes go into a new file beside it under one fixed name (the
// file's name + ".new"), flushed to the disk, which is then renamed over the file in one step
// (MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). A rename that fails
// leaves both files as they were, so the new file is then removed and the old one stays. A new
// file that an earlier save left (the program ended in the middle of one) is removed first.
//
// The rename keeps nothing of the old file but its name: the hidden and system attributes are
// given to the new file as it is made. Its security descriptor is the one the folder gives a
// new file, as the old file's was unless someone set it on the file by hand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/pending_write_rules.h"

namespace kelvaro {

// The few file calls a save makes, so that tests can make each of them fail. Each gives 0 when
// the call succeeded, else the error code the system gave (GetLastError).
class FileCalls {
public:
    virtual ~FileCalls() = default;
    virtual std::uint32_t GetAttributes(const std::wstring& path, std::uint32_t& attributes) = 0;
    // Makes the file anew (CREATE_ALWAYS, no sharing) and keeps it open for the calls below.
    virtual std::uint32_t Create(const std::wstring& path, std::uint32_t attributes) = 0;
    virtual std::uint32_t Write(std::string_view bytes) = 0;  // all of them, or an error
    virtual std::uint32_t Flush() = 0;
    virtual void Close() = 0;
    // MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
    virtual std::uint32_t MoveOver(const std::wstring& from, const std::wstring& to) = 0;
    virtual std::uint32_t Delete(const std::wstring& path) = 0;
};

// True for the errors that say another process has the file open in a way that keeps this one
// from it for now (a scanner, an indexer, a backup or sync client): a sharing or lock violation,
// or a section of the file mapped into another process. Worth trying again shortly.
bool HeldByAnotherProcess(std::uint32_t error);

// The system's own calls.
FileCalls& SystemFileCalls();

// Where a save of the file writes its new bytes first.
std::wstring NewFileOf(const std::wstring& path);

// Removes a new file an earlier save left beside the file.
void RemoveLeftNewFile(FileCalls& calls, const std::wstring& path);

// Puts the bytes in place of the file (made when missing). A read-only file is left alone
// (Failed). Held: another process holds the file or the new one (HeldByAnotherProcess, an
// access denial on the rename over a file that is not read-only, or one on making the new
// file while the name of the last one is still there: on Windows 7 and 8.1, and on FAT drives,
// DeleteFileW only marks a file that another process has open for deletion, and the name can
// be made anew only once that process lets go).
SaveOutcome SaveFileBytes(FileCalls& calls, const std::wstring& path, std::string_view bytes);

}  // namespace kelvaro
