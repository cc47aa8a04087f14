#include "ui/tray_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>

namespace kelvaro {
namespace {

TEST(TrayEventKind, MapsClicksAndIgnoresEverythingElse) {
    const struct {
        uint32_t message;
        std::optional<int32_t> kind;
    } cases[] = {
        {0x0202, 1},             // WM_LBUTTONUP
        {0x0203, 2},             // WM_LBUTTONDBLCLK
        {0x0205, 3},             // WM_RBUTTONUP
        {0x007B, 3},             // WM_CONTEXTMENU
        {0x0200, std::nullopt},  // WM_MOUSEMOVE
        {0x0201, std::nullopt},  // WM_LBUTTONDOWN
        {0x0204, std::nullopt},  // WM_RBUTTONDOWN
        {0x0206, std::nullopt},  // WM_RBUTTONDBLCLK
        {0x0207, std::nullopt},  // WM_MBUTTONDOWN
        {0x0208, std::nullopt},  // WM_MBUTTONUP
        {0x0000, std::nullopt},
        {0x0400, std::nullopt},  // NIN_SELECT
        {0x00010202, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrayEventKind(c.message), c.kind) << std::hex << c.message;
        // Every click the icon reports brings the hidden window back.
        if (c.kind) EXPECT_TRUE(RestoresHiddenWindow(*c.kind)) << std::hex << c.message;
    }
}

TEST(RestoresHiddenWindow, NoOtherKindRestores) {
    for (const int32_t kind : {0, 4, -1, 0x0202, INT32_MIN}) EXPECT_FALSE(RestoresHiddenWindow(kind)) << kind;
}

}  // namespace
}  // namespace kelvaro
