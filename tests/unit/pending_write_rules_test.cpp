#include "settings/pending_write_rules.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

const std::wstring kFolder = L"C:\\run";

TEST(PendingSettings, AHeldSaveIsTriedAgainForTenSecondsAfterTheLatestHeldEdit) {
    PendingSettings p;
    const std::vector<Setting> hour = {{"h", "7"}};
    EXPECT_EQ(p.Combine(kFolder, hour), hour) << "nothing kept: the settings as they are";
    EXPECT_FALSE(p.Due(0));

    p.Record(kFolder, hour, SaveOutcome::Held, 1000, true);
    ASSERT_TRUE(p.Due(1001));
    EXPECT_EQ(p.Due(1001)->settings, hour);
    EXPECT_EQ(p.Due(1001)->folder, kFolder);
    // Tries that are held again do not put the limit off; a held edit does.
    p.Record(kFolder, hour, SaveOutcome::Held, 9000, false);
    EXPECT_TRUE(p.Due(10999));
    p.Record(kFolder, hour, SaveOutcome::Held, 10000, true);
    EXPECT_TRUE(p.Due(19999));
    EXPECT_FALSE(p.Due(20000)) << "given up";
    EXPECT_TRUE(p.empty());
    EXPECT_FALSE(p.Due(20001));
}

TEST(PendingSettings, ALaterEditWritesTheKeptKeysTooEachWithItsLatestText) {
    PendingSettings p;
    p.Record(kFolder, {{"h", "7"}, {"t", "20"}}, SaveOutcome::Held, 0, true);
    const std::vector<Setting> combined = p.Combine(kFolder, {{"t", "35"}, {"m", "5"}});
    EXPECT_EQ(combined, (std::vector<Setting>{{"h", "7"}, {"t", "35"}, {"m", "5"}}));
    EXPECT_EQ(p.Combine(L"C:\\other", {{"t", "35"}}), (std::vector<Setting>{{"t", "35"}}))
        << "what is kept for one folder is not written into another";

    for (const SaveOutcome end : {SaveOutcome::Saved, SaveOutcome::Failed}) {
        PendingSettings q;
        q.Record(kFolder, {{"h", "7"}}, SaveOutcome::Held, 0, true);
        q.Record(L"C:\\other", {{"t", "1"}}, end, 1, true);
        EXPECT_FALSE(q.empty()) << "a save of another folder says nothing of this one";
        q.Record(kFolder, combined, end, 1, true);
        EXPECT_TRUE(q.empty());
        EXPECT_FALSE(q.Due(2));
    }
}

// While the file could not be read for its values, the window shows empty texts for them: held
// saves of that folder are dropped then, so that those texts never reach the file once it is
// free; once it is read again, held saves are kept as before.
TEST(PendingSettings, NothingIsKeptForAFolderWhoseFileCouldNotBeRead) {
    PendingSettings p;
    p.Record(kFolder, {{"h", "7"}}, SaveOutcome::Held, 0, true);
    p.ReadFailed(kFolder);
    EXPECT_TRUE(p.Unread(kFolder));
    EXPECT_FALSE(p.Due(1)) << "what was kept goes too";
    p.Record(kFolder, {{"h", ""}}, SaveOutcome::Held, 1, true);
    EXPECT_FALSE(p.Due(2));
    EXPECT_EQ(p.Combine(kFolder, {{"m", ""}}), (std::vector<Setting>{{"m", ""}}));

    p.ReadSucceeded(L"C:\\other");
    EXPECT_TRUE(p.Unread(kFolder));
    p.ReadSucceeded(kFolder);
    EXPECT_FALSE(p.Unread(kFolder));
    p.Record(kFolder, {{"h", "8"}}, SaveOutcome::Held, 3, true);
    ASSERT_TRUE(p.Due(4));
    EXPECT_EQ(p.Due(4)->settings, (std::vector<Setting>{{"h", "8"}}));
}

}  // namespace
}  // namespace kelvaro
