#include "settings/pending_write_rules.h"

namespace kelvaro {

std::vector<Setting> PendingSettings::Combine(std::wstring_view folder, const std::vector<Setting>& settings) const {
    if (!kept_ || kept_->folder != folder) return settings;
    std::vector<Setting> out = kept_->settings;
    for (const Setting& s : settings) {
        bool replaced = false;
        for (Setting& o : out)
            if (o.first == s.first) {
                o.second = s.second;
                replaced = true;
            }
        if (!replaced) out.push_back(s);
    }
    return out;
}

void PendingSettings::Record(std::wstring_view folder, const std::vector<Setting>& written, SaveOutcome outcome,
                             std::uint64_t nowMs, bool edit) {
    if (outcome != SaveOutcome::Held) {
        // A save of another folder that was made says nothing of this one's file: the kept
        // save stays for it. (The program saves into one folder only.)
        if (!kept_ || kept_->folder == folder) kept_.reset();
        return;
    }
    if (unread_ == folder) {
        kept_.reset();
        return;
    }
    const bool sameFolder = kept_ && kept_->folder == folder;
    if (edit || !sameFolder) untilMs_ = nowMs + kRetryForMs;
    kept_ = Retry{std::wstring(folder), written};
}

std::optional<PendingSettings::Retry> PendingSettings::Due(std::uint64_t nowMs) {
    if (!kept_) return std::nullopt;
    if (nowMs >= untilMs_) {
        kept_.reset();
        return std::nullopt;
    }
    return kept_;
}

void PendingSettings::ReadFailed(std::wstring_view folder) {
    unread_ = std::wstring(folder);
    if (kept_ && kept_->folder == folder) kept_.reset();
}

void PendingSettings::ReadSucceeded(std::wstring_view folder) {
    if (unread_ == folder) unread_.reset();
}

}  // namespace kelvaro
