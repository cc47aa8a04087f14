#include "app/exit_routine_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvaro {
namespace {

// Routines are plain function pointers, so what they see lives here.
std::string g_log;
ExitRoutineList* g_list = nullptr;

void RoutineA() { g_log += 'A'; }
void RoutineB() { g_log += 'B'; }
void RoutineC() { g_log += 'C'; }
void ReenteringRoutine() {
    g_log += 'R';
    g_list->RunAll();
}
void RegisteringRoutine() {
    g_log += 'G';
    g_list->Register(RoutineC);
}

class ExitRoutineListTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        g_list = &list_;
    }
    void TearDown() override { g_list = nullptr; }

    ExitRoutineList list_;
};

TEST_F(ExitRoutineListTest, RunsEachOnceInRegistrationOrder) {
    list_.Register(RoutineB);
    list_.Register(RoutineA);
    list_.Register(RoutineC);
    list_.RunAll();
    EXPECT_EQ(g_log, "BAC");
    EXPECT_EQ(list_.Size(), 0u);
}

TEST_F(ExitRoutineListTest, RegisteringTwiceRunsOnceAtTheFirstPlace) {
    list_.Register(RoutineA);
    list_.Register(RoutineB);
    list_.Register(RoutineA);
    list_.Register(nullptr);
    EXPECT_EQ(list_.Size(), 2u);
    list_.RunAll();
    EXPECT_EQ(g_log, "AB");
}

TEST_F(ExitRoutineListTest, SecondRunAllRunsNothing) {
    list_.Register(RoutineA);
    list_.RunAll();
    list_.RunAll();
    EXPECT_EQ(g_log, "A");
}

TEST_F(ExitRoutineListTest, RunAllFromInsideARoutineRunsNothingTwice) {
    list_.Register(RoutineA);
    list_.Register(ReenteringRoutine);
    list_.Register(RoutineB);
    list_.RunAll();
    EXPECT_EQ(g_log, "ARB");
}

TEST_F(ExitRoutineListTest, RoutineRegisteredWhileRunningWaitsForTheNextRunAll) {
    list_.Register(RegisteringRoutine);
    list_.RunAll();
    EXPECT_EQ(g_log, "G");
    list_.RunAll();
    EXPECT_EQ(g_log, "GC");
}

TEST_F(ExitRoutineListTest, EmptyListRunsNothing) {
    list_.RunAll();
    EXPECT_EQ(g_log, "");
}

}  // namespace
}  // namespace kelvaro
