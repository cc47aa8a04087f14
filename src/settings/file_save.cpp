#include "settings/file_save.h"

#include <windows.h>

#include "settings/file_save_rules.h"
#include "win/scoped.h"

namespace kelvaro {
namespace {

// A name that is there but can no longer be opened: a file marked for deletion that another
// process still holds open. One whose attributes can be read (a read-only copy, say) is simply
// there, and stays.
bool DeletionPending(FileCalls& calls, const std::wstring& path) {
    std::uint32_t attributes = 0;
    return calls.GetAttributes(path, attributes) == ERROR_ACCESS_DENIED;
}

}  // namespace

bool HeldByAnotherProcess(std::uint32_t error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_USER_MAPPED_FILE;
}

std::uint32_t SystemFileCalls::GetAttributes(const std::wstring& path, std::uint32_t& attributes) {
    const DWORD a = ::GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return ::GetLastError();
    attributes = a;
    return 0;
}

std::uint32_t SystemFileCalls::Create(const std::wstring& path, std::uint32_t attributes) {
    file_.reset(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr));
    return file_ ? 0 : ::GetLastError();
}

std::uint32_t SystemFileCalls::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD n = 0;
        if (!::WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr))
            return ::GetLastError();
        if (n == 0) return ERROR_WRITE_FAULT;
        bytes.remove_prefix(n);
    }
    return 0;
}

std::uint32_t SystemFileCalls::Flush() { return ::FlushFileBuffers(file_.get()) ? 0 : ::GetLastError(); }

void SystemFileCalls::Close() { file_.reset(); }

std::uint32_t SystemFileCalls::MoveOver(const std::wstring& from, const std::wstring& to) {
    return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : ::GetLastError();
}

std::uint32_t SystemFileCalls::Delete(const std::wstring& path) {
    return ::DeleteFileW(path.c_str()) ? 0 : ::GetLastError();
}

std::wstring NewFileOf(const std::wstring& path) { return path + L".new"; }

void RemoveLeftNewFile(FileCalls& calls, const std::wstring& path) {
    calls.Delete(NewFileOf(path));  // mostly there is none: ERROR_FILE_NOT_FOUND
}

SaveOutcome SaveFileBytes(FileCalls& calls, const std::wstring& path, std::string_view bytes) {
    std::uint32_t old = 0;
    const std::uint32_t oldError = calls.GetAttributes(path, old);
    if (oldError == 0 && (old & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) return SaveOutcome::Failed;
    const std::uint32_t kept = oldError == 0 ? old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) : 0;

    RemoveLeftNewFile(calls, path);
    const std::wstring fresh = NewFileOf(path);
    // A failed CreateFileW made no file: there is nothing of this save to remove.
    if (const std::uint32_t e = calls.Create(fresh, kept ? kept : FILE_ATTRIBUTE_NORMAL)) {
        // Denied while the last new file is only marked for deletion, open in another process:
        // the name is free once that process lets go.
        if (e == ERROR_ACCESS_DENIED && DeletionPending(calls, fresh)) return SaveOutcome::Held;
        return HeldByAnotherProcess(e) ? SaveOutcome::Held : SaveOutcome::Failed;
    }
    std::uint32_t e = calls.Write(bytes);
    if (!e) e = calls.Flush();
    calls.Close();
    if (!e) {
        e = calls.MoveOver(fresh, path);
        if (!e) return SaveOutcome::Saved;
        // The new file is gone: nothing was renamed, and what now bears its name (if anything)
        // is not this save's to remove.
        if (e == ERROR_FILE_NOT_FOUND) return SaveOutcome::Held;
        // The folder let the new file be made, so a denial here is the old file's: held open
        // without delete sharing, or being deleted. It stays as it was.
        if (e == ERROR_ACCESS_DENIED) e = ERROR_SHARING_VIOLATION;
    }
    // The old file is untouched; the new one holds no one's only copy.
    calls.Delete(fresh);
    return HeldByAnotherProcess(e) ? SaveOutcome::Held : SaveOutcome::Failed;
}

std::wstring SaveLockNameOf(const std::wstring& path) {
    std::wstring full = path;
    if (const DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr)) {
        std::wstring buffer(n, L'\0');
        const DWORD got = ::GetFullPathNameW(path.c_str(), n, buffer.data(), nullptr);
        if (got > 0 && got < n) full = buffer.substr(0, got);
    }
    // The folder is there (the file need not be yet): its short names made long, so that a
    // start from C:\PROGRA~1\... meets one from C:\Program Files\... Where a folder on the
    // way cannot be listed, the full path stands as it is.
    const std::size_t cut = full.find_last_of(L'\\');
    if (cut != std::wstring::npos && cut > 0) {
        const std::wstring folder = full.substr(0, cut);
        if (const DWORD n = ::GetLongPathNameW(folder.c_str(), nullptr, 0)) {
            std::wstring buffer(n, L'\0');
            const DWORD got = ::GetLongPathNameW(folder.c_str(), buffer.data(), n);
            if (got > 0 && got < n) full = buffer.substr(0, got) + full.substr(cut);
        }
    }
    // Upper case by the invariant locale: the same for every user, whatever their language
    // (a Turkish user's i stays the I of everyone else).
    std::wstring folded = full;
    if (!full.empty()) {
        const int n = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, full.c_str(),
                                      static_cast<int>(full.size()), folded.data(), static_cast<int>(folded.size()),
                                      nullptr, nullptr, 0);
        if (n != static_cast<int>(full.size())) folded = full;
    }
    return SaveLockName(folded);
}

SaveLock::Turn::~Turn() {
    if (mutex_ && (taken_ == Taken::Owned || taken_ == Taken::AfterDeadHolder)) ::ReleaseMutex(mutex_);
}

SaveLock::Turn SaveLock::Take(std::uint32_t waitMs) {
    // Wait and release are all any instance asks for and all the access list grants. Both are
    // among a mutex's read and execute rights, which an integrity label does not refuse to a
    // lower level: a normal instance opens one made by an instance started as administrator.
    constexpr DWORD kAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;
    if (!mutex_) {
        SECURITY_DESCRIPTOR descriptor{};
        alignas(DWORD) BYTE sid[SECURITY_MAX_SID_SIZE] = {};
        alignas(DWORD) BYTE acl[sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE] = {};
        DWORD sidSize = sizeof sid;
        SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
        if (::CreateWellKnownSid(WinAuthenticatedUserSid, nullptr, sid, &sidSize) &&
            ::InitializeAcl(reinterpret_cast<ACL*>(acl), sizeof acl, ACL_REVISION) &&
            ::AddAccessAllowedAce(reinterpret_cast<ACL*>(acl), ACL_REVISION, kAccess, sid) &&
            ::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
            ::SetSecurityDescriptorDacl(&descriptor, TRUE, reinterpret_cast<ACL*>(acl), FALSE))
            attributes.lpSecurityDescriptor = &descriptor;
        // Made, or opened when another instance made it first (the access list is then its).
        mutex_.reset(::CreateMutexExW(&attributes, SaveLockNameOf(path_).c_str(), 0, kAccess));
        if (!mutex_) return Turn(Taken::Unavailable, nullptr);
    }
    switch (::WaitForSingleObject(mutex_.get(), waitMs)) {
    case WAIT_OBJECT_0: return Turn(Taken::Owned, mutex_.get());
    // Owned now, as the documentation says; what the dead holder was doing is the caller's.
    case WAIT_ABANDONED: return Turn(Taken::AfterDeadHolder, mutex_.get());
    case WAIT_TIMEOUT: return Turn(Taken::Busy, nullptr);
    default: return Turn(Taken::Unavailable, nullptr);  // WAIT_FAILED: not owned
    }
}

}  // namespace kelvaro
