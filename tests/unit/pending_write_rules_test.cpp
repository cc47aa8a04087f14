#include "settings/pending_write_rules.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

// A held save is never given up: tried at every tick for ten seconds after the latest held
// edit, then every five seconds, for as long as the file stays held.
TEST(PendingSettings, AHeldSaveIsKeptUntilItLands) {
    PendingSettings p;
    const std::vector<Setting> hour = {{"h", "7"}};
    EXPECT_EQ(p.Combine(hour), hour) << "nothing kept: the settings as they are";
    EXPECT_FALSE(p.Due(0));

    p.Record(hour, SaveOutcome::Held, 1000, true);
    EXPECT_EQ(p.Combine({}), hour);
    const struct {
        std::uint64_t triedAt;  // a try again, held again (0: none)
        std::uint64_t now;
        bool due;
    } steps[] = {
        {0, 1001, true},       {1500, 2000, true},    {10'500, 10'999, true},
        {10'999, 11'000, false}, {0, 15'998, false},  {0, 15'999, true},   // five seconds after the last try
        {15'999, 16'000, false}, {0, 20'999, true},   {20'999, 25'998, false},
        {0, 600'000, true},    // held for ten minutes: still kept
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.now);
        if (s.triedAt) p.Record(p.Combine({}), SaveOutcome::Held, s.triedAt, false);
        EXPECT_EQ(p.Due(s.now), s.due);
        EXPECT_EQ(p.Combine({}), hour);
    }
    // A held edit brings back the tries at every tick.
    p.Record(p.Combine({{"m", "5"}}), SaveOutcome::Held, 600'000, true);
    EXPECT_TRUE(p.Due(600'001));
    EXPECT_TRUE(p.Due(609'999));
    EXPECT_EQ(p.Combine({}), (std::vector<Setting>{{"h", "7"}, {"m", "5"}}));

    for (const SaveOutcome end : {SaveOutcome::Saved, SaveOutcome::Failed}) {
        PendingSettings q;
        q.Record(hour, SaveOutcome::Held, 0, true);
        q.Record(q.Combine({}), end, 700'000, false);
        EXPECT_TRUE(q.empty()) << "a try that landed, or failed for good, ends it";
        EXPECT_FALSE(q.Due(700'001));
    }
}

TEST(PendingSettings, ALaterEditWritesTheKeptKeysTooEachWithItsLatestText) {
    PendingSettings p;
    p.Record({{"h", "7"}, {"t", "20"}}, SaveOutcome::Held, 0, true);
    const std::vector<Setting> combined = p.Combine({{"t", "35"}, {"m", "5"}});
    EXPECT_EQ(combined, (std::vector<Setting>{{"h", "7"}, {"t", "35"}, {"m", "5"}}));
    p.Record(combined, SaveOutcome::Held, 20'000, true);
    EXPECT_EQ(p.Combine({}), combined) << "a try again writes everything kept";

    // A save of nothing but the run record can be held and kept as well.
    PendingSettings record;
    record.Record({}, SaveOutcome::Held, 0, false);
    EXPECT_FALSE(record.empty());
    EXPECT_TRUE(record.Due(1));
    EXPECT_TRUE(record.Combine({}).empty());
}

// While the file could not be read for its values, the window shows empty texts for them: held
// saves are dropped then, so that those texts never reach the file once it is free; once it is
// read again, held saves are kept as before.
TEST(PendingSettings, NothingIsKeptWhileTheFileCouldNotBeRead) {
    PendingSettings p;
    p.Record({{"h", "7"}}, SaveOutcome::Held, 0, true);
    p.ReadFailed();
    EXPECT_TRUE(p.empty()) << "what was kept goes too";
    EXPECT_FALSE(p.Due(1));
    p.Record({{"h", ""}}, SaveOutcome::Held, 1, true);
    EXPECT_FALSE(p.Due(2));
    EXPECT_EQ(p.Combine({{"m", ""}}), (std::vector<Setting>{{"m", ""}}));

    p.ReadSucceeded();
    p.Record({{"h", "8"}}, SaveOutcome::Held, 3, true);
    ASSERT_TRUE(p.Due(4));
    EXPECT_EQ(p.Combine({}), (std::vector<Setting>{{"h", "8"}}));
}

}  // namespace
}  // namespace kelvaro
