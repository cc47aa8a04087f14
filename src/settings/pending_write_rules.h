// A save of the settings that another process kept from being made (a scanner, an indexer, a
// backup or sync client holding the file for a moment), kept to be tried again.
//
// A save that was held is kept with the time it may be tried until: about ten seconds after
// the latest edit that was held. A later save of the same folder is made of the kept settings
// with its own over them, so that a key ends with the text written last and the file with what
// the window shows. A save that was made, or that failed for good, leaves nothing kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvaro {

// A key of section 配置 and the text to store under it (GBK bytes).
using Setting = std::pair<std::string, std::string>;

// What became of one save.
enum class SaveOutcome {
    Saved,   // the file holds the settings (or held them already)
    Held,    // another process held the file: worth trying again shortly
    Failed,  // it cannot be made (a folder not writable, a read-only file, ...): not tried again
};

class PendingSettings {
public:
    static constexpr std::uint64_t kRetryForMs = 10'000;

    // What a save of these settings into the folder is to write: the kept settings of that
    // folder, if any, with these over them (a key kept keeps its place).
    std::vector<Setting> Combine(std::wstring_view folder, const std::vector<Setting>& settings) const;

    // The outcome of writing these settings (what Combine gave, or what Due gave); edit tells a
    // save of a change from a try again, which does not put the time limit off.
    void Record(std::wstring_view folder, const std::vector<Setting>& written, SaveOutcome outcome,
                std::uint64_t nowMs, bool edit);

    struct Retry {
        std::wstring folder;
        std::vector<Setting> settings;
    };
    // The kept save, to be tried once more now; nothing when none is kept or its time is over
    // (it is then dropped).
    std::optional<Retry> Due(std::uint64_t nowMs);

    bool empty() const { return !kept_; }

    // The folder's file could not be read for its values (another process held it): the window
    // then shows empty texts for them, which must never be written over the settings once the
    // file is free. Until the file is read again, a held save of that folder is dropped, not
    // kept, and what was kept for it is dropped too.
    void ReadFailed(std::wstring_view folder);
    void ReadSucceeded(std::wstring_view folder);
    bool Unread(std::wstring_view folder) const { return unread_ == folder; }

private:
    std::optional<Retry> kept_;
    std::uint64_t untilMs_ = 0;
    std::optional<std::wstring> unread_;
};

}  // namespace kelvaro
