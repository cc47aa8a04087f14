// Putting a file's new bytes in its place so that the name never goes missing and the last good
// copy is never deleted: the bytes go into a new file beside it under one fixed name (the
// file's name + ".new"), flushed to the disk (FlushFileBuffers), which is then renamed over the
// file in one step (MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). A
// rename that fails leaves both files as they were, so the new file is then removed and the old
// one stays. A new file that an earlier save left (the program ended in the middle of one) is
// removed first.
//
// What is guaranteed against a power cut: the new file's bytes are flushed to the disk before
// the rename is asked for, but the rename itself may still be in the file system's cache when
// MoveFileExW returns (MOVEFILE_WRITE_THROUGH waits for the disk only when a move is made as a
// copy and a delete, which a rename within one folder never is). So a cut right after a save
// can bring back the old file, never a damaged one (on a drive without a journal, possibly
// only the new file, which the next start takes for it). What is lost then is that save; when
// it carried the record's 上次调整 of the day's change just made, the next start finds that
// change not made and makes it again, at most once (it records it as it makes it).
//
// The rename keeps nothing of the old file but its name: the hidden and system attributes are
// given to the new file as it is made. Its security descriptor is the one the folder gives a
// new file, as the old file's was unless someone set it on the file by hand.
//
// Saves of one file by several processes (an instance in each user's session) take turns
// through a SaveLock: else one could remove the other's new file between its close and its
// rename, or rename over a file the other has just changed with what it read before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "settings/pending_write_rules.h"
#include "win/scoped.h"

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

// The system's own calls. Each object holds the new file of its own save while it is written.
class SystemFileCalls final : public FileCalls {
public:
    std::uint32_t GetAttributes(const std::wstring& path, std::uint32_t& attributes) override;
    std::uint32_t Create(const std::wstring& path, std::uint32_t attributes) override;
    std::uint32_t Write(std::string_view bytes) override;
    std::uint32_t Flush() override;
    void Close() override;
    std::uint32_t MoveOver(const std::wstring& from, const std::wstring& to) override;
    std::uint32_t Delete(const std::wstring& path) override;

private:
    win::ScopedFileHandle file_;
};

// Where a save of the file writes its new bytes first.
std::wstring NewFileOf(const std::wstring& path);

// Removes a new file an earlier save left beside the file.
void RemoveLeftNewFile(FileCalls& calls, const std::wstring& path);

// Puts the bytes in place of the file (made when missing). A read-only file is left alone
// (Failed). Held: another process holds the file or the new one (HeldByAnotherProcess, an
// access denial on the rename over a file that is not read-only, or one on making the new
// file while the name of the last one is still there: on Windows 7 and 8.1, and on FAT drives,
// DeleteFileW only marks a file that another process has open for deletion, and the name can
// be made anew only once that process lets go), or the new file was gone when it was to be
// renamed (ERROR_FILE_NOT_FOUND: another process, a scanner's quarantine, removed it; the
// old file is as it was, and a save made again lands).
SaveOutcome SaveFileBytes(FileCalls& calls, const std::wstring& path, std::string_view bytes);

// The lock's name for a file (SaveLockName of its full path, the folder's short 8.3 names made
// long where they can be, case-folded by the invariant locale's upper case).
std::wstring SaveLockNameOf(const std::wstring& path);

// Saves of one file one at a time across processes and logon sessions: a named mutex of the
// Global\ namespace (SaveLockNameOf), made on the first Take and kept until the owner goes, so
// that a holder that dies is reported to the next. It is made with an access list that lets
// every signed-in user (Authenticated Users) wait on it and release it, and only that: with the
// default one, made from the first user's token, a second user's instance could not open it.
class SaveLock {
public:
    // How long a save waits for another's to end. Saves take milliseconds; one held longer (a
    // frozen process, a slow network folder) makes this save a held one, tried again later.
    static constexpr std::uint32_t kWaitMs = 500;

    enum class Taken {
        Owned,           // this thread holds the lock
        AfterDeadHolder, // holds it, but the last holder ended while it held it (WAIT_ABANDONED):
                         // the folder may be as its save was cut off
        Busy,            // another save held it for the whole wait
        Unavailable,     // no lock to be had (the name taken by another kind of object, or by
                         // one that refuses this user): the save goes on without it
    };

    // The lock for a file, owned by the one thread that takes it.
    class Turn {
    public:
        Turn(Taken taken, HANDLE mutex) noexcept : taken_(taken), mutex_(mutex) {}
        Turn(Turn&& o) noexcept : taken_(o.taken_), mutex_(std::exchange(o.mutex_, nullptr)) {}
        Turn& operator=(Turn&&) = delete;
        ~Turn();
        Taken taken() const { return taken_; }

    private:
        Taken taken_;
        HANDLE mutex_;  // released at the end when held
    };

    explicit SaveLock(std::wstring path) : path_(std::move(path)) {}
    Turn Take(std::uint32_t waitMs = kWaitMs);

private:
    std::wstring path_;
    win::ScopedHandle mutex_;
};

}  // namespace kelvaro
