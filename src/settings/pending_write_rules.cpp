#include "settings/pending_write_rules.h"

namespace kelvaro {

std::vector<Setting> PendingSettings::Combine(const std::vector<Setting>& settings) const {
    if (!kept_) return settings;
    std::vector<Setting> out = *kept_;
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

void PendingSettings::Record(const std::vector<Setting>& written, SaveOutcome outcome, std::uint64_t nowMs,
                             bool edit) {
    if (outcome != SaveOutcome::Held || unread_) {
        kept_.reset();
        return;
    }
    if (edit || !kept_) editMs_ = nowMs;
    triedMs_ = nowMs;
    kept_ = written;
}

bool PendingSettings::Due(std::uint64_t nowMs) const {
    if (!kept_) return false;
    const auto since = [nowMs](std::uint64_t then) { return nowMs > then ? nowMs - then : 0; };
    return since(editMs_) < kEveryTickForMs || since(triedMs_) >= kThenEveryMs;
}

void PendingSettings::ReadFailed() {
    unread_ = true;
    kept_.reset();
}

}  // namespace kelvaro
