// A save of the settings that another process kept from being made (a scanner, an indexer, a
// backup or sync client holding the file, for a moment or for minutes), kept until it lands.
//
// A save that was held is kept, however long the file stays held, and tried again: at every
// tick for the first ten seconds after the latest edit that was held, then every five seconds.
// A later save is made of the kept settings with its own over them, so that a key ends with the
// text written last and the file with what the window shows. A save that was made, or that
// failed for good (a read-only file, a folder that refuses a new file), leaves nothing kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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
    static constexpr std::uint64_t kEveryTickForMs = 10'000;
    static constexpr std::uint64_t kThenEveryMs = 5'000;

    // What a save of these settings is to write: the kept settings, if any, with these over
    // them (a key kept keeps its place).
    std::vector<Setting> Combine(const std::vector<Setting>& settings) const;

    // The outcome of writing these settings (what Combine gave, or what is kept); edit tells a
    // save of a change from a try again.
    void Record(const std::vector<Setting>& written, SaveOutcome outcome, std::uint64_t nowMs, bool edit);

    // Whether the kept save is to be tried again now.
    bool Due(std::uint64_t nowMs) const;
    // Whether nothing is kept. A save of nothing but the run record can be kept too: then
    // empty() is false and Combine({}) is empty.
    bool empty() const { return !kept_; }

    // The file could not be read for its values (another process held it): the window then
    // shows empty texts for them, which must never be written over the settings once the file
    // is free. Until the file is read again, a held save is dropped, not kept, and what was
    // kept is dropped too.
    void ReadFailed();
    void ReadSucceeded() { unread_ = false; }

private:
    std::optional<std::vector<Setting>> kept_;
    std::uint64_t editMs_ = 0;  // the latest held edit
    std::uint64_t triedMs_ = 0;  // the latest try
    bool unread_ = false;
};

}  // namespace kelvaro
