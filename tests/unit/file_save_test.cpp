// Saving the settings file through the seam over its file calls: each documented failure of each
// call, and what the folder holds after it.
#include "settings/file_save.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvaro {
namespace {

const std::wstring kFile = L"C:\\run\\Kelvaro.ini";
const std::wstring kNew = L"C:\\run\\Kelvaro.ini.new";

// A folder in memory whose calls behave as the documentation says, each failing one leaving what
// the documentation says it leaves: a failed CreateFileW makes no file, a failed WriteFile may
// have written part of the bytes, a failed FlushFileBuffers leaves the bytes written, a failed
// MoveFileExW moves nothing, a failed DeleteFileW deletes nothing.
class FakeFolder final : public FileCalls {
public:
    struct Entry {
        std::string bytes;
        std::uint32_t attributes = FILE_ATTRIBUTE_NORMAL;
        // Open in another process with delete sharing: a deletion only marks it, and the name
        // stays until that process lets go (Windows 7 and 8.1, FAT drives).
        bool openElsewhere = false;
        bool deletePending = false;
    };
    struct Failure {
        std::string call;  // "GetAttributes", "Create", "Write", "Flush", "MoveOver" or "Delete"
        int nth = 1;       // the nth call of that name fails
        std::uint32_t error = 0;
    };

    std::map<std::wstring, Entry> files;
    std::vector<Failure> failures;
    // Runs as a rename begins: another process acting between a save's close and its rename.
    std::function<void(FakeFolder&)> beforeMove;

    std::uint32_t GetAttributes(const std::wstring& path, std::uint32_t& attributes) override {
        if (const std::uint32_t e = Fails("GetAttributes")) return e;
        const auto it = files.find(path);
        if (it == files.end()) return ERROR_FILE_NOT_FOUND;
        if (it->second.deletePending) return ERROR_ACCESS_DENIED;
        attributes = it->second.attributes;
        return 0;
    }
    std::uint32_t Create(const std::wstring& path, std::uint32_t attributes) override {
        if (const std::uint32_t e = Fails("Create")) return e;
        const auto it = files.find(path);
        if (it != files.end() && it->second.deletePending) return ERROR_ACCESS_DENIED;
        if (it != files.end() && (it->second.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                            FILE_ATTRIBUTE_READONLY)))
            return ERROR_ACCESS_DENIED;  // CREATE_ALWAYS over such a file
        files[path] = Entry{"", attributes};
        open_ = path;
        return 0;
    }
    std::uint32_t Write(std::string_view bytes) override {
        EXPECT_TRUE(open_) << "a write without an open file";
        if (!open_) return ERROR_INVALID_HANDLE;
        if (const std::uint32_t e = Fails("Write")) {
            files[*open_].bytes += bytes.substr(0, bytes.size() / 2);
            return e;
        }
        files[*open_].bytes += bytes;
        return 0;
    }
    std::uint32_t Flush() override {
        EXPECT_TRUE(open_) << "a flush without an open file";
        return Fails("Flush");
    }
    void Close() override { open_.reset(); }
    std::uint32_t MoveOver(const std::wstring& from, const std::wstring& to) override {
        EXPECT_FALSE(open_) << "renamed while still open";
        if (beforeMove) std::exchange(beforeMove, nullptr)(*this);
        if (const std::uint32_t e = Fails("MoveOver")) return e;
        const auto source = files.find(from);
        if (source == files.end()) return ERROR_FILE_NOT_FOUND;
        const auto target = files.find(to);
        if (target != files.end() && (target->second.attributes & FILE_ATTRIBUTE_READONLY)) return ERROR_ACCESS_DENIED;
        files[to] = source->second;
        files.erase(from);
        return 0;
    }
    std::uint32_t Delete(const std::wstring& path) override {
        if (const std::uint32_t e = Fails("Delete")) return e;
        const auto it = files.find(path);
        if (it == files.end()) return ERROR_FILE_NOT_FOUND;
        if (it->second.deletePending) return ERROR_ACCESS_DENIED;
        if (it->second.attributes & FILE_ATTRIBUTE_READONLY) return ERROR_ACCESS_DENIED;
        if (it->second.openElsewhere) {
            it->second.deletePending = true;
            return 0;
        }
        files.erase(it);
        return 0;
    }
    // The other process closes the file: a pending deletion is carried out.
    void LetGo(const std::wstring& path) {
        const auto it = files.find(path);
        if (it == files.end()) return;
        if (it->second.deletePending) files.erase(it);
        else it->second.openElsewhere = false;
    }

    std::optional<std::string> BytesOf(const std::wstring& path) const {
        const auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second.bytes;
    }

private:
    std::uint32_t Fails(const std::string& call) {
        const int n = ++calls_[call];
        for (const Failure& f : failures)
            if (f.call == call && f.nth == n) return f.error;
        return 0;
    }
    std::map<std::string, int> calls_;
    std::optional<std::wstring> open_;
};

const char* Name(SaveOutcome o) {
    switch (o) {
    case SaveOutcome::Saved: return "Saved";
    case SaveOutcome::Held: return "Held";
    case SaveOutcome::Failed: return "Failed";
    }
    return "?";
}

// Every documented failure of every call a save makes, on a folder with the old file and on one
// without: the file holds the old bytes (or is still missing) unless the save was made, the new
// bytes if it was, and no new file is left beside it.
TEST(SaveFileBytes, AfterEveryFailingCallTheFileIsOldOrNewAndNothingIsLeft) {
    struct Row {
        const char* call;
        int nth;
        std::uint32_t error;
        SaveOutcome outcome;
    };
    const Row rows[] = {
        {"", 0, 0, SaveOutcome::Saved},
        {"GetAttributes", 1, ERROR_ACCESS_DENIED, SaveOutcome::Saved},  // nothing to carry over then
        {"Delete", 1, ERROR_ACCESS_DENIED, SaveOutcome::Saved},         // no new file was left to remove
        {"Create", 1, ERROR_ACCESS_DENIED, SaveOutcome::Failed},        // a folder that cannot be written
        {"Create", 1, ERROR_PATH_NOT_FOUND, SaveOutcome::Failed},
        {"Create", 1, ERROR_DISK_FULL, SaveOutcome::Failed},
        {"Create", 1, ERROR_WRITE_PROTECT, SaveOutcome::Failed},
        {"Create", 1, ERROR_SHARING_VIOLATION, SaveOutcome::Held},
        {"Write", 1, ERROR_DISK_FULL, SaveOutcome::Failed},
        {"Write", 1, ERROR_HANDLE_DISK_FULL, SaveOutcome::Failed},
        {"Write", 1, ERROR_WRITE_FAULT, SaveOutcome::Failed},
        {"Write", 1, ERROR_LOCK_VIOLATION, SaveOutcome::Held},
        {"Flush", 1, ERROR_DISK_FULL, SaveOutcome::Failed},
        {"Flush", 1, ERROR_WRITE_FAULT, SaveOutcome::Failed},
        {"MoveOver", 1, ERROR_SHARING_VIOLATION, SaveOutcome::Held},
        {"MoveOver", 1, ERROR_ACCESS_DENIED, SaveOutcome::Held},  // the old file held or being deleted
        {"MoveOver", 1, ERROR_LOCK_VIOLATION, SaveOutcome::Held},
        {"MoveOver", 1, ERROR_USER_MAPPED_FILE, SaveOutcome::Held},
        {"MoveOver", 1, ERROR_DISK_FULL, SaveOutcome::Failed},
        {"MoveOver", 1, ERROR_NOT_SAME_DEVICE, SaveOutcome::Failed},
    };
    for (const bool oldFile : {true, false}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(oldFile ? "old file, " : "no file, ") + (*r.call ? r.call : "no failure") +
                         " error " + std::to_string(r.error));
            FakeFolder folder;
            if (oldFile) folder.files[kFile] = {"old", FILE_ATTRIBUTE_ARCHIVE};
            if (*r.call) folder.failures.push_back({r.call, r.nth, r.error});
            const SaveOutcome got = SaveFileBytes(folder, kFile, "new bytes");
            EXPECT_STREQ(Name(got), Name(r.outcome));
            const std::optional<std::string> expected =
                got == SaveOutcome::Saved ? std::optional<std::string>("new bytes")
                                          : (oldFile ? std::optional<std::string>("old") : std::nullopt);
            EXPECT_EQ(folder.BytesOf(kFile), expected);
            EXPECT_EQ(folder.BytesOf(kNew), std::nullopt) << "a new file is left beside it";
            EXPECT_EQ(folder.files.size(), expected ? 1u : 0u);
        }
    }
}

// The new file of a save the program did not finish (it was ended) goes at the next save, also
// a hidden one; one whose removal after a failed rename failed goes at the next save too.
TEST(SaveFileBytes, ANewFileLeftByAnEarlierSaveGoesAtTheNext) {
    for (const std::uint32_t attributes : {std::uint32_t{FILE_ATTRIBUTE_NORMAL}, std::uint32_t{FILE_ATTRIBUTE_HIDDEN}}) {
        SCOPED_TRACE(attributes);
        FakeFolder folder;
        folder.files[kFile] = {"old"};
        folder.files[kNew] = {"ne", attributes};
        EXPECT_EQ(SaveFileBytes(folder, kFile, "new"), SaveOutcome::Saved);
        EXPECT_EQ(folder.BytesOf(kFile), "new");
        EXPECT_EQ(folder.files.size(), 1u);
    }

    FakeFolder folder;
    folder.files[kFile] = {"old"};
    folder.failures = {{"MoveOver", 1, ERROR_SHARING_VIOLATION}, {"Delete", 2, ERROR_ACCESS_DENIED}};
    EXPECT_EQ(SaveFileBytes(folder, kFile, "new"), SaveOutcome::Held);
    EXPECT_EQ(folder.BytesOf(kFile), "old");
    EXPECT_EQ(folder.BytesOf(kNew), "new") << "the removal failed: the new file stays for now";
    folder.failures.clear();
    RemoveLeftNewFile(folder, kFile);
    EXPECT_EQ(folder.BytesOf(kNew), std::nullopt);
    EXPECT_EQ(folder.BytesOf(kFile), "old") << "removing what a save left never touches the file";
}

// A read-only file is the user's choice: it is left alone and no new file is made. A hidden or
// system file stays so, the rename keeping nothing else of the old file.
TEST(SaveFileBytes, KeepsReadOnlyFilesAndTheHiddenAndSystemAttributes) {
    {
        FakeFolder folder;
        folder.files[kFile] = {"old", FILE_ATTRIBUTE_READONLY};
        EXPECT_EQ(SaveFileBytes(folder, kFile, "new"), SaveOutcome::Failed);
        EXPECT_EQ(folder.BytesOf(kFile), "old");
        EXPECT_EQ(folder.files.size(), 1u);
    }
    const struct {
        std::uint32_t old;
        std::uint32_t made;
    } cases[] = {
        {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL},
        {FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_NORMAL},
        {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_HIDDEN},
        {FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.old);
        FakeFolder folder;
        folder.files[kFile] = {"old", c.old};
        EXPECT_EQ(SaveFileBytes(folder, kFile, "new"), SaveOutcome::Saved);
        ASSERT_EQ(folder.BytesOf(kFile), "new");
        EXPECT_EQ(folder.files[kFile].attributes, c.made);
    }
    FakeFolder folder;
    folder.files[kFile] = {"old", FILE_ATTRIBUTE_DIRECTORY};
    EXPECT_EQ(SaveFileBytes(folder, kFile, "new"), SaveOutcome::Failed) << "a directory of the file's name";
    EXPECT_EQ(folder.files.size(), 1u);
}

// A scanner that opened the new file of the last save: the removal only marks it for deletion
// and the new one cannot be made under its name until the scanner lets go. That is a held save,
// not a failure; a folder that refuses a new file is still a failure.
TEST(SaveFileBytes, ANewFileOnlyMarkedForDeletionHoldsTheSave) {
    FakeFolder folder;
    folder.files[kFile] = {"old"};
    folder.files[kNew] = {"scanned", FILE_ATTRIBUTE_NORMAL, true};
    EXPECT_EQ(SaveFileBytes(folder, kFile, "new"), SaveOutcome::Held);
    EXPECT_EQ(folder.BytesOf(kFile), "old");
    EXPECT_EQ(SaveFileBytes(folder, kFile, "new"), SaveOutcome::Held) << "still marked";
    folder.LetGo(kNew);
    EXPECT_EQ(SaveFileBytes(folder, kFile, "new"), SaveOutcome::Saved);
    EXPECT_EQ(folder.BytesOf(kFile), "new");
    EXPECT_EQ(folder.files.size(), 1u);

    FakeFolder refusing;
    refusing.files[kFile] = {"old"};
    refusing.failures = {{"Create", 1, ERROR_ACCESS_DENIED}};
    EXPECT_EQ(SaveFileBytes(refusing, kFile, "new"), SaveOutcome::Failed) << "no new file's name is there";

    // A read-only new file left beside it (restored from a backup, say) is not removed and never
    // will be: the save fails rather than waiting for it for the rest of the run.
    FakeFolder stuck;
    stuck.files[kFile] = {"old"};
    stuck.files[kNew] = {"kept", FILE_ATTRIBUTE_READONLY};
    EXPECT_EQ(SaveFileBytes(stuck, kFile, "new"), SaveOutcome::Failed);
    EXPECT_EQ(stuck.BytesOf(kFile), "old");
    EXPECT_EQ(stuck.BytesOf(kNew), "kept");
}

// The new file removed between its close and its rename (another instance's save removing what
// it took for a left new file, a scanner's quarantine): the rename finds nothing to move. That
// save is held, not failed: the old file is as it was, nothing of another's is removed, and the
// save made again lands.
TEST(SaveFileBytes, ANewFileGoneBeforeItsRenameHoldsTheSave) {
    for (const bool oldFile : {true, false}) {
        SCOPED_TRACE(oldFile ? "old file" : "no file");
        FakeFolder folder;
        if (oldFile) folder.files[kFile] = {"old"};
        folder.beforeMove = [](FakeFolder& f) { f.files.erase(kNew); };
        EXPECT_EQ(SaveFileBytes(folder, kFile, "new"), SaveOutcome::Held);
        EXPECT_EQ(folder.BytesOf(kFile), oldFile ? std::optional<std::string>("old") : std::nullopt);
        EXPECT_EQ(folder.files.size(), oldFile ? 1u : 0u);
        EXPECT_EQ(SaveFileBytes(folder, kFile, "new"), SaveOutcome::Saved) << "the save made again";
        EXPECT_EQ(folder.BytesOf(kFile), "new");
        EXPECT_EQ(folder.files.size(), 1u);
    }

    // What bears the new file's name after a failed rename is another's: a rename that finds
    // no file must not remove what is made under that name meanwhile.
    FakeFolder folder;
    folder.files[kFile] = {"old"};
    folder.failures = {{"MoveOver", 1, ERROR_FILE_NOT_FOUND}};
    folder.beforeMove = [](FakeFolder& f) { f.files[kNew] = {"another's"}; };
    EXPECT_EQ(SaveFileBytes(folder, kFile, "new"), SaveOutcome::Held);
    EXPECT_EQ(folder.BytesOf(kNew), "another's");
    EXPECT_EQ(folder.BytesOf(kFile), "old");
}

TEST(HeldByAnotherProcess, IsASharingOrLockViolationOrAMappedFile) {
    for (const std::uint32_t e : {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ERROR_USER_MAPPED_FILE})
        EXPECT_TRUE(HeldByAnotherProcess(e)) << e;
    for (const std::uint32_t e : {0u, static_cast<std::uint32_t>(ERROR_ACCESS_DENIED),
                                  static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND),
                                  static_cast<std::uint32_t>(ERROR_DISK_FULL)})
        EXPECT_FALSE(HeldByAnotherProcess(e)) << e;
}

}  // namespace
}  // namespace kelvaro
