// The program's main path in one run: it starts and shows its window with every control, a
// field is saved, the pictures are drawn, and Yes to the close question ends it with code 0.
// It runs on the development build and once more on the release build (with the release
// exe as KELVARO_EXE, and the development exe as KELVARO_REFERENCE_EXE, whose pictures the
// release's must equal), so that the release's size options are seen to change nothing the
// user meets.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "e2e_texts.h"
#include "kelvaro_driver.h"

namespace kelvaro::e2e {
namespace {

constexpr Control kPictureButtons[] = {Control::关闭, Control::最小化, Control::HomepageButton};

// The screen's pixels under the picture buttons of a shown, opaque main window.
std::vector<COLORREF> PictureButtonPixels(Program& p) {
    std::vector<COLORREF> pixels;
    HDC screen = ::GetDC(nullptr);
    for (Control c : kPictureButtons) {
        RECT r{};
        ::GetWindowRect(p.control(c), &r);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) pixels.push_back(::GetPixel(screen, x, y));
    }
    ::ReleaseDC(nullptr, screen);
    return pixels;
}

class Smoke : public ProgramTest {
protected:
    // The first start, shown and faded in to opaque.
    HWND ShownAndOpaque(Program& p) {
        HWND main = p.mainWindow();
        EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) && LayeredAlpha(main) == BYTE{255}; }))
            << "the first start shows the window and fades it in";
        return main;
    }
};

TEST_F(Smoke, StartsWithItsControlsSavesAFieldAndYesEndsIt) {
    Program& p = Start();
    HWND main = ShownAndOpaque(p);
    ExpectAtItsPlace(main);
    for (const ControlPlace& place : kControlPlaces) EXPECT_NE(p.control(place.control), nullptr) << place.name;
    EXPECT_EQ(p.text(Control::目标音量), std::optional<std::string>("100"));

    // Every button shows a picture, not a plain surface.
    const std::vector<COLORREF> pixels = PictureButtonPixels(p);
    const size_t perButton = pixels.size() / std::size(kPictureButtons);
    for (size_t b = 0; b < std::size(kPictureButtons); ++b) {
        bool varied = false;
        for (size_t i = b * perButton; i < (b + 1) * perButton; ++i) varied |= pixels[i] != pixels[b * perButton];
        EXPECT_TRUE(varied) << "picture button " << PlaceOf(kPictureButtons[b]).name << " shows no picture";
    }

    ASSERT_TRUE(p.type(Control::编辑框_时, "7"));
    // The change that makes the file writes all four fields as the window shows them.
    EXPECT_EQ(SettingsFileBytes(p),
              std::optional<std::string>(SettingsBytes({{texts::kKeyHour, "7"}, {texts::kKeyMinute, ""},
                                                        {texts::kKeySecond, ""}, {texts::kKeyTarget, "100"}})));

    ASSERT_TRUE(p.click(Control::关闭));
    HWND box = p.waitMessageBox();
    ASSERT_NE(box, nullptr) << "no question after a click on the close button";
    ExpectBoxTexts(box, texts::kCloseTitle, texts::kCloseText);
    ASSERT_TRUE(PressButton(box, IDYES));
    EXPECT_EQ(p.waitExit(), std::optional<DWORD>(0));

    // The release exe draws the pictures exactly as the development exe does (the release
    // is built with other optimisations, and both decode them with the system's imaging component).
    const char* reference = std::getenv("KELVARO_REFERENCE_EXE");
    if (!reference || !*reference) return;
    const std::wstring name = RunName() + L"-reference";
    const std::wstring dir = PrepareRunDirectory(name);
    const std::wstring source = WindowsPathOfExe(reference);
    ASSERT_TRUE(::CopyFileW(source.c_str(), (dir + L"Kelvaro.exe").c_str(), FALSE));
    LaunchOptions o;
    o.runName = name;
    o.keepRunDirectory = true;
    Program& r = Start(o);
    ShownAndOpaque(r);
    const std::vector<COLORREF> drawn = PictureButtonPixels(r);
    ASSERT_EQ(pixels.size(), drawn.size());
    size_t differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != drawn[i];
    EXPECT_EQ(differing, 0u) << "of " << pixels.size() << " pixels of the picture buttons differ from "
                             << reference << "'s";
}

// A string of the exe's version resource, by its path in the resource; nullopt when it is not there.
std::optional<std::wstring> VersionString(const std::vector<uint8_t>& info, const std::wstring& path) {
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
        return std::nullopt;
    return std::wstring(value, length && !value[length - 1] ? length - 1 : length);
}

// The exe's version resource: the project's version in its fixed part, and a Chinese and an
// English block, both listed in its translation table, each with that version, the program's
// names and the licence's copyright line as LICENSE says it.
TEST(VersionResource, CarriesTheVersionAndTheLicenceInChineseAndInEnglish) {
    const std::optional<std::string> licence = ReadFileBytes(WindowsPathOfExe(KELVARO_LICENSE));
    ASSERT_TRUE(licence.has_value());
    const size_t at = licence->find("Copyright");
    ASSERT_NE(at, std::string::npos);
    const std::string copyright = licence->substr(at, licence->find_first_of("\r\n", at) - at);

    const std::wstring exe = ExeUnderTest();
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<uint8_t> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));

    // The project's version, "1.2.3": the fixed part says 1.2.3.0, and so does each block.
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(KELVARO_PROJECT_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength));
    ASSERT_GE(fixedLength, sizeof(VS_FIXEDFILEINFO));
    for (const auto& [ms, ls] : {std::pair{fixed->dwFileVersionMS, fixed->dwFileVersionLS},
                                 std::pair{fixed->dwProductVersionMS, fixed->dwProductVersionLS}}) {
        EXPECT_EQ(HIWORD(ms), major);
        EXPECT_EQ(LOWORD(ms), minor);
        EXPECT_EQ(HIWORD(ls), patch);
        EXPECT_EQ(LOWORD(ls), 0u);
    }
    const std::wstring version = FromGbk(std::string(KELVARO_PROJECT_VERSION) + ".0");

    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* listed = nullptr;
    UINT listedLength = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                                 reinterpret_cast<void**>(&listed), &listedLength));
    const std::vector<Translation> translations(listed, listed + listedLength / sizeof(Translation));
    ASSERT_EQ(translations.size(), 2u);
    const struct {
        WORD language;
        const wchar_t* description;
    } kBlocks[] = {
        {0x0804, L"Kelvaro 定时音量"},          // Chinese (PRC)
        {0x0409, L"Kelvaro scheduled volume"},  // English (United States)
    };
    for (size_t i = 0; i < std::size(kBlocks); ++i) {
        SCOPED_TRACE(testing::Message() << "block " << std::hex << kBlocks[i].language);
        EXPECT_EQ(translations[i].language, kBlocks[i].language);
        EXPECT_EQ(translations[i].codePage, 1200) << "the strings are UTF-16";
        wchar_t block[32];
        std::swprintf(block, std::size(block), L"\\StringFileInfo\\%04x%04x\\", translations[i].language,
                      translations[i].codePage);
        EXPECT_EQ(VersionString(info, block + std::wstring(L"FileDescription")), kBlocks[i].description);
        EXPECT_EQ(VersionString(info, block + std::wstring(L"FileVersion")), version);
        EXPECT_EQ(VersionString(info, block + std::wstring(L"ProductVersion")), version);
        EXPECT_EQ(VersionString(info, block + std::wstring(L"ProductName")), L"Kelvaro");
        EXPECT_EQ(VersionString(info, block + std::wstring(L"OriginalFilename")), L"Kelvaro.exe");
        const std::optional<std::wstring> legal = VersionString(info, block + std::wstring(L"LegalCopyright"));
        ASSERT_TRUE(legal.has_value());
        EXPECT_EQ(ToGbk(*legal), copyright);
    }
}

}  // namespace
}  // namespace kelvaro::e2e
