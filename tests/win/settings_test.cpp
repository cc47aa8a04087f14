// The settings file: its reads and saves beside the system's profile functions, held and
// refused saves, and saves of one file by several processes.
#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <thread>
#include <vector>

#include "settings/settings_file.h"
#include "settings_file_support.h"
#include "win/scoped.h"
#include "win_support.h"

namespace kelvaro {
namespace {

using wintest::kHeader, wintest::kHour, wintest::kMinute, wintest::kSecond, wintest::kSection, wintest::kTarget;
using wintest::Line, wintest::ReadSetting, wintest::RetryLands, wintest::RetryWritesNothing;
using testsupport::HoldFile, testsupport::NamesIn;
using wintest::TempFolder;

// One key written by a settings file of its own.
void WriteSetting(const std::wstring& dir, const std::string& key, const std::string& value) {
    SettingsFile(dir).Save(key, value);
}
bool SettingsFileExists(const std::wstring& dir) { return SettingsFile(dir).Exists(); }

// ---- FileExists ----

TEST(FileExists, TellsFilesFromDirectoriesAndMissingEntries) {
    TempFolder folder(L"exists");
    const std::wstring chinese = folder / L"\u914D\u7F6E";  // 配置
    ASSERT_TRUE(::CreateDirectoryW(chinese.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((folder / L"sub").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((folder / L"Kelvaro.ini.d").c_str(), nullptr));
    for (const wchar_t* name : {L"plain.ini", L"hidden.ini", L"readonly.ini", L"system.ini"})
        ASSERT_TRUE(wintest::WriteFileBytes(folder / name, "x"));
    ASSERT_TRUE(wintest::WriteFileBytes(chinese + L"\\\u8BBE\u7F6E.ini", ""));  // 设置.ini, empty
    ::SetFileAttributesW((folder / L"hidden.ini").c_str(), FILE_ATTRIBUTE_HIDDEN);
    ::SetFileAttributesW((folder / L"readonly.ini").c_str(), FILE_ATTRIBUTE_READONLY);
    ::SetFileAttributesW((folder / L"system.ini").c_str(), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN);

    const std::wstring base = folder.Path();
    const struct {
        std::wstring path;
        bool exists;
    } cases[] = {
        {base + L"\\plain.ini", true},
        {base + L"\\hidden.ini", true},
        {base + L"\\readonly.ini", true},
        {base + L"\\system.ini", true},
        {base + L"\\sub", false},
        {base + L"\\Kelvaro.ini.d", false},
        {base, false},
        {base + L"\\missing.ini", false},
        {base + L"\\missing\\plain.ini", false},
        {L"", false},
        {base + L"\\\u914D\u7F6E", false},
        {base + L"\\\u914D\u7F6E\\\u8BBE\u7F6E.ini", true},
        {base + L"\\\u914D\u7F6E\\\u8BBE.ini", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wintest::ToGbk(c.path));
        EXPECT_EQ(FileExists(c.path), c.exists);
    }
}

// The run under zh_CN is only worth having if it really has the Chinese ANSI code page.
TEST(FileExists, RunsUnderTheAnsiCodePageOfItsLocale) {
    const char* lang = std::getenv("LANG");
    const bool chinese = lang && std::string_view(lang).substr(0, 5) == "zh_CN";
    EXPECT_EQ(::GetACP() == 936, chinese) << "LANG=" << (lang ? lang : "") << ", ANSI code page " << ::GetACP();
}

TEST(FileExists, SettingsFileIsKelvaroIniInTheRunDirectory) {
    TempFolder folder(L"settings-exists");
    const std::wstring dir = folder.Path();
    EXPECT_EQ(SettingsFilePath(dir), dir + L"\\Kelvaro.ini");
    EXPECT_FALSE(SettingsFileExists(dir));
    ASSERT_TRUE(::CreateDirectoryW((folder / L"Kelvaro.ini").c_str(), nullptr));
    EXPECT_FALSE(SettingsFileExists(dir)) << "a directory of that name is no settings file";
    ASSERT_TRUE(::RemoveDirectoryW((folder / L"Kelvaro.ini").c_str()));
    ASSERT_TRUE(wintest::WriteFileBytes(folder / L"Kelvaro.ini", ""));
    EXPECT_TRUE(SettingsFileExists(dir));
}

// ---- ReadSetting and WriteSetting ----

TEST(SettingsFile, ReadingWhatIsMissingGivesEmpty) {
    TempFolder folder(L"read-missing");
    const std::wstring dir = folder.Path();
    EXPECT_EQ(ReadSetting(dir, kHour), "") << "no file";
    ASSERT_TRUE(wintest::WriteFileBytes(folder / L"Kelvaro.ini", "[other]\r\n" + Line(kHour, "7")));
    EXPECT_EQ(ReadSetting(dir, kHour), "") << "no section";
    ASSERT_TRUE(wintest::WriteFileBytes(folder / L"Kelvaro.ini", kHeader + Line(kMinute, "30")));
    EXPECT_EQ(ReadSetting(dir, kHour), "") << "no key";
    EXPECT_EQ(ReadSetting(dir, kMinute), "30");
    EXPECT_FALSE(wintest::ReadFileBytes(folder / L"Kelvaro.ini").empty());
    EXPECT_EQ(wintest::ReadFileBytes(folder / L"Kelvaro.ini"), kHeader + Line(kMinute, "30"))
        << "reading never writes";
}

TEST(SettingsFile, LongValuesAreCutTo10239Bytes) {
    const struct {
        size_t length;
        size_t read;
    } cases[] = {{10238, 10238}, {10239, 10239}, {10240, 10239}, {20000, 10239}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TempFolder folder(L"long-" + std::to_wstring(c.length));
        std::string value;
        for (size_t i = 0; i < c.length; ++i) value.push_back(static_cast<char>('0' + i % 10));
        ASSERT_TRUE(wintest::WriteFileBytes(folder / L"Kelvaro.ini", kHeader + Line(kTarget, value)));
        const std::string got = ReadSetting(folder.Path(), kTarget);
        EXPECT_EQ(got.size(), c.read);
        EXPECT_EQ(got, value.substr(0, c.read));
    }
}

TEST(SettingsFile, WriteCreatesReplacesAndKeepsEmptyValues) {
    TempFolder folder(L"write");
    const std::wstring dir = folder.Path();
    const std::wstring file = folder / L"Kelvaro.ini";

    WriteSetting(dir, kHour, "7");
    EXPECT_EQ(wintest::ReadFileBytes(file), kHeader + Line(kHour, "7")) << "file and section created";
    WriteSetting(dir, kTarget, "20");
    EXPECT_EQ(wintest::ReadFileBytes(file), kHeader + Line(kHour, "7") + Line(kTarget, "20"));
    WriteSetting(dir, kHour, "8");
    EXPECT_EQ(wintest::ReadFileBytes(file), kHeader + Line(kHour, "8") + Line(kTarget, "20")) << "replaced in place";
    WriteSetting(dir, kHour, "");
    EXPECT_EQ(wintest::ReadFileBytes(file), kHeader + Line(kHour, "") + Line(kTarget, "20"))
        << "an empty value keeps its key";
    EXPECT_EQ(ReadSetting(dir, kHour), "");
    EXPECT_EQ(ReadSetting(dir, kTarget), "20");

    const std::string gbkValue = "\xA3\xB1\xA3\xB5";  // full-width 1 5
    WriteSetting(dir, kMinute, gbkValue);
    EXPECT_EQ(ReadSetting(dir, kMinute), gbkValue) << "bytes read back as written";
}

// A section of the same name added to a file written by hand: the values are found there.
TEST(SettingsFile, ReadsAFileWrittenByHand) {
    TempFolder folder(L"by-hand");
    ASSERT_TRUE(wintest::WriteFileBytes(folder / L"Kelvaro.ini", kHeader + Line(kHour, "7") + Line(kMinute, "30") +
                                                                     Line(kSecond, "0") + Line(kTarget, "20")));
    const std::wstring dir = folder.Path();
    EXPECT_EQ(ReadSetting(dir, kHour), "7");
    EXPECT_EQ(ReadSetting(dir, kMinute), "30");
    EXPECT_EQ(ReadSetting(dir, kSecond), "0");
    EXPECT_EQ(ReadSetting(dir, kTarget), "20");
}

// A write that cannot be made changes nothing and leaves no file of its own behind.
TEST(SettingsFile, AWriteThatCannotBeMadeLeavesEverythingAsItWas) {
    TempFolder folder(L"write-fails");
    const std::wstring dir = folder.Path();
    const std::wstring file = folder / L"Kelvaro.ini";
    const std::string original = kHeader + Line(kHour, "7");

    ASSERT_TRUE(wintest::WriteFileBytes(file, original));
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    WriteSetting(dir, kHour, "8");
    EXPECT_EQ(wintest::ReadFileBytes(file), original) << "a read-only file stays";
    EXPECT_EQ(NamesIn(dir), std::vector<std::wstring>{L"Kelvaro.ini"});
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));

    {
        // Held open by someone who lets nobody read it: it cannot be read, so it is not replaced
        // by a file that would hold only the key written.
        win::ScopedFileHandle held = HoldFile(file, 0);
        ASSERT_TRUE(held);
        SettingsFile settings(dir);
        const SettingsRead read = settings.Read({kHour});
        EXPECT_FALSE(read.read);
        EXPECT_EQ(read.values, std::vector<std::string>{""});
        settings.Save(kMinute, "5");
        held.reset();
        settings.RetryHeld();
    }
    EXPECT_EQ(wintest::ReadFileBytes(file), original) << "an unreadable file stays";
    EXPECT_EQ(NamesIn(dir), std::vector<std::wstring>{L"Kelvaro.ini"});

    ASSERT_TRUE(::DeleteFileW(file.c_str()));
    ASSERT_TRUE(::CreateDirectoryW(file.c_str(), nullptr));
    WriteSetting(dir, kHour, "8");
    EXPECT_TRUE(NamesIn(file).empty()) << "nothing is written into a directory of the file's name";
    EXPECT_EQ(NamesIn(dir), std::vector<std::wstring>{L"Kelvaro.ini"});

    WriteSetting(folder / L"missing", kHour, "8");
    EXPECT_FALSE(wintest::FileIsThere(folder / L"missing")) << "no folder is made";
}

// A save that failed for good is reported, each time, so that the program can tell the user;
// one that another process held (a scanner holding the file with or without read sharing) is
// not, nor is one that was made.
TEST(SettingsFile, ReportsSavesThatFailForGoodButNotHeldOnes) {
    const struct {
        const char* what;
        const wchar_t* file;                      // Kelvaro.ini, or a folder of that name
        DWORD attributes;                         // of the file
        bool folderInTheWay;                      // a folder named like the file
        std::optional<DWORD> heldWithSharing;     // another process holds the file so
        bool missingFolder;
        int reports;                              // after two saves
    } cases[] = {
        {"a file that can be written", L"Kelvaro.ini", FILE_ATTRIBUTE_NORMAL, false, std::nullopt, false, 0},
        {"a read-only file", L"Kelvaro.ini", FILE_ATTRIBUTE_READONLY, false, std::nullopt, false, 2},
        {"a folder named like the file", L"Kelvaro.ini", FILE_ATTRIBUTE_NORMAL, true, std::nullopt, false, 2},
        {"a run folder that is gone", L"Kelvaro.ini", FILE_ATTRIBUTE_NORMAL, false, std::nullopt, true, 2},
        {"held with read sharing", L"Kelvaro.ini", FILE_ATTRIBUTE_NORMAL, false, DWORD{FILE_SHARE_READ}, false, 0},
        {"held without sharing", L"Kelvaro.ini", FILE_ATTRIBUTE_NORMAL, false, DWORD{0}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder(L"save-reports");
        const std::wstring dir = c.missingFolder ? folder / L"gone" : folder.Path();
        const std::wstring file = folder / c.file;
        if (c.folderInTheWay) {
            ASSERT_TRUE(::CreateDirectoryW(file.c_str(), nullptr));
        } else {
            ASSERT_TRUE(wintest::WriteFileBytes(file, kHeader + Line(kHour, "7")));
            ASSERT_TRUE(::SetFileAttributesW(file.c_str(), c.attributes));
        }
        win::ScopedFileHandle held;
        if (c.heldWithSharing) {
            held = HoldFile(file, *c.heldWithSharing);
            ASSERT_TRUE(held);
        }
        SettingsFile settings(dir);
        int reports = 0;
        settings.OnSaveFailed([&reports] { ++reports; });
        settings.Save(kHour, "8");
        settings.Save(kMinute, "9");
        EXPECT_EQ(reports, c.reports);
        held.reset();
        settings.RetryHeld();
        EXPECT_EQ(reports, c.reports) << "the held save landed without a report";
        ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// A write kept from being made by another process that holds the file is kept and tried again
// by the ticks' call; a later write carries the kept key along.
TEST(SettingsFile, AWriteHeldByAnotherProcessIsMadeOnceItLetsGo) {
    TempFolder folder(L"write-held");
    const std::wstring dir = folder.Path();
    const std::wstring file = folder / L"Kelvaro.ini";
    const std::string original = kHeader + Line(kHour, "7") + Line(kMinute, "30");
    ASSERT_TRUE(wintest::WriteFileBytes(file, original));
    SettingsFile settings(dir);
    {
        win::ScopedFileHandle held = HoldFile(file, FILE_SHARE_READ);
        ASSERT_TRUE(held);
        settings.Save(kHour, "8");
        settings.RetryHeld();
        EXPECT_EQ(wintest::ReadFileBytes(file), original) << "read but not replaced while held";
        EXPECT_EQ(NamesIn(dir), std::vector<std::wstring>{L"Kelvaro.ini"});
    }
    {
        win::ScopedFileHandle held = HoldFile(file, 0);
        ASSERT_TRUE(held);
        settings.Save(kTarget, "20");
        settings.RetryHeld();
    }
    EXPECT_EQ(wintest::ReadFileBytes(file), original) << "nothing was written while it was held";
    EXPECT_TRUE(RetryLands(settings, file, kHeader + Line(kHour, "8") + Line(kMinute, "30") + Line(kTarget, "20")));
    EXPECT_EQ(NamesIn(dir), std::vector<std::wstring>{L"Kelvaro.ini"});

    ASSERT_TRUE(wintest::WriteFileBytes(file, original));
    EXPECT_TRUE(RetryWritesNothing(settings, file)) << "once made, nothing is kept to be written again";
    EXPECT_EQ(wintest::ReadFileBytes(file), original);
}

// Held far longer than ten seconds (by the clock the retries are given): the save is still
// kept, tried every five seconds, and lands once the file is free; a read-only file ends it.
TEST(SettingsFile, AHeldWriteIsKeptHoweverLongTheFileIsHeld) {
    TempFolder folder(L"write-held-long");
    const std::wstring dir = folder.Path();
    const std::wstring file = folder / L"Kelvaro.ini";
    const std::string original = kHeader + Line(kHour, "7") + Line(kMinute, "30");
    ASSERT_TRUE(wintest::WriteFileBytes(file, original));
    SettingsFile settings(dir);
    {
        win::ScopedFileHandle held = HoldFile(file, 0);
        ASSERT_TRUE(held);
        settings.Save(kMinute, "45");
        const std::uint64_t start = ::GetTickCount64();
        std::uint64_t now = start;
        for (; now < start + 120'000; now += 1000) settings.RetryHeld(now);  // two minutes of ticks
        held.reset();
        EXPECT_EQ(wintest::ReadFileBytes(file), original);
        settings.RetryHeld(now + 5000);  // the next try, five seconds after the last
    }
    EXPECT_EQ(wintest::ReadFileBytes(file), kHeader + Line(kHour, "7") + Line(kMinute, "45"))
        << "the save was not kept for two minutes";
    EXPECT_TRUE(RetryWritesNothing(settings, file)) << "the save that landed is still kept";

    {
        win::ScopedFileHandle held = HoldFile(file, 0);
        ASSERT_TRUE(held);
        settings.Save(kHour, "9");
    }
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    settings.RetryHeld();
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(wintest::ReadFileBytes(file), kHeader + Line(kHour, "7") + Line(kMinute, "45"));
    EXPECT_TRUE(RetryWritesNothing(settings, file)) << "a read-only file is never written: the retries end";
}

// A loading that finds the file held past its short wait reads empty values; the fields'
// write-backs of those are not kept, so that they never empty the file once it is free.
TEST(SettingsFile, EmptyValuesOfAFileThatCouldNotBeReadAreNeverWrittenToIt) {
    TempFolder folder(L"read-held");
    const std::wstring dir = folder.Path();
    const std::wstring file = folder / L"Kelvaro.ini";
    const std::string original = kHeader + Line(kHour, "7") + Line(kTarget, "20");
    ASSERT_TRUE(wintest::WriteFileBytes(file, original));
    SettingsFile settings(dir);
    {
        win::ScopedFileHandle held = HoldFile(file, 0);
        ASSERT_TRUE(held);
        const DWORD start = ::GetTickCount();
        const SettingsRead read = settings.Read({kHour, kTarget});
        const DWORD waited = ::GetTickCount() - start;
        EXPECT_FALSE(read.read);
        EXPECT_EQ(read.values, (std::vector<std::string>{"", ""}));
        EXPECT_GE(waited, 400u) << "a held file is read again for a moment";
        EXPECT_LT(waited, 2000u);
        settings.Save(kHour, "");
        settings.Save(kTarget, "");
    }
    EXPECT_TRUE(RetryWritesNothing(settings, file)) << "the empty values were kept to be written";
    EXPECT_EQ(wintest::ReadFileBytes(file), original);
    const SettingsRead again = settings.Read({kHour});
    EXPECT_TRUE(again.read);
    EXPECT_EQ(again.values, std::vector<std::string>{"7"});
    settings.Save(kHour, "8");
    EXPECT_EQ(wintest::ReadFileBytes(file), kHeader + Line(kHour, "8") + Line(kTarget, "20"))
        << "a change after the file was read again writes its own key";
}

// A write replaces the file whole: its other lines, a hidden attribute and nothing else in the
// folder stay.
TEST(SettingsFile, AWriteReplacesTheFileAndKeepsTheRestOfIt) {
    TempFolder folder(L"write-keeps");
    const std::wstring file = folder / L"Kelvaro.ini";
    const std::string handWritten = "; kept\r\n[other]\r\nx = 1\r\n\r\n" + kHeader + Line(kHour, "7") + "\r\n[last]\r\n";
    ASSERT_TRUE(wintest::WriteFileBytes(file, handWritten));
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_NE(::GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u) << "hidden sticks";
    WriteSetting(folder.Path(), kTarget, "20");
    EXPECT_EQ(wintest::ReadFileBytes(file),
              "; kept\r\n[other]\r\nx = 1\r\n\r\n" + kHeader + Line(kHour, "7") + Line(kTarget, "20") + "\r\n[last]\r\n");
    EXPECT_NE(::GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::wstring>{L"Kelvaro.ini"});
}

// Folders whose names have characters outside the system's ANSI code page, or outside GBK.
TEST(SettingsFile, AnyFolderNameHoldsItsSettings) {
    for (const wchar_t* name : {L"probe-plain", L"probe-\u914D\u7F6E", L"probe-Bj\u00F6rn", L"probe-Jos\u00E9"}) {
        SCOPED_TRACE(wintest::ToGbk(name));
        TempFolder folder(name);
        EXPECT_FALSE(SettingsFileExists(folder.Path()));
        WriteSetting(folder.Path(), kHour, "7");
        EXPECT_TRUE(SettingsFileExists(folder.Path()));
        EXPECT_EQ(wintest::ReadFileBytes(folder / L"Kelvaro.ini"), kHeader + Line(kHour, "7"));
        EXPECT_EQ(ReadSetting(folder.Path(), kHour), "7");
    }
}

// ---- Beside the system's profile functions ----

// What one step of a sequence did: the value read, or the file's bytes after a write.
struct ProfileStep {
    const std::string* key;
    std::optional<std::string> written;  // nullopt: a read
};

// The system's functions on an ANSI path (the test's folders have plain names). A file of GBK
// bytes through the A functions, which hand its bytes through whatever the ANSI code page is; a
// UTF-16 file (unicode) through the W functions, with the names and values converted from and
// to GBK as the program's fields hold them.
std::string SystemRead(const std::string& path, const std::string& key, bool unicode = false) {
    if (unicode) {
        std::vector<wchar_t> buffer(10240, L'\0');
        const DWORD n = ::GetPrivateProfileStringW(wintest::FromGbk(kSection).c_str(), wintest::FromGbk(key).c_str(), L"",
                                                   buffer.data(), 10240, wintest::FromGbk(path).c_str());
        return wintest::ToGbk(std::wstring_view(buffer.data(), n < 10240 ? n : 0));
    }
    std::vector<char> buffer(10240, '\0');
    const DWORD n = ::GetPrivateProfileStringA(kSection.c_str(), key.c_str(), "", buffer.data(), 10240, path.c_str());
    return std::string(buffer.data(), n < 10240 ? n : 0);
}
void SystemWrite(const std::string& path, const std::string& key, const std::string& value, bool unicode = false) {
    if (unicode) {
        ::WritePrivateProfileStringW(wintest::FromGbk(kSection).c_str(), wintest::FromGbk(key).c_str(),
                                     wintest::FromGbk(value).c_str(), wintest::FromGbk(path).c_str());
        return;
    }
    ::WritePrivateProfileStringA(kSection.c_str(), key.c_str(), value.c_str(), path.c_str());
}

// GBK text as a UTF-16 file: its mark, then the text little-endian.
std::string Utf16File(const std::string& gbk) {
    std::string out = "\xFF\xFE";
    for (const wchar_t unit : wintest::FromGbk(gbk)) {
        out += static_cast<char>(static_cast<unsigned>(unit) & 0xFF);
        out += static_cast<char>(static_cast<unsigned>(unit) >> 8);
    }
    return out;
}

// Files the system's functions read in ways beyond plain lines: the same values read by both.
// (Their writer rewrites the whole file, dropping blank lines and making every line end CRLF,
// which the program does not: these are compared for reading only.)
TEST(SettingsFile, ReadsWhatTheSystemsProfileFunctionsRead) {
    const std::string fullWidth15 = "\xA3\xB1\xA3\xB5";
    const struct {
        const char* name;
        std::string file;
        bool unicode;
        std::string hour;  // what both read for 时
    } files[] = {
        {"quoted values", kHeader + Line(kHour, "\"7\"") + Line(kMinute, "'30'") + Line(kSecond, " \" 5 \" ") +
                              Line(kTarget, "\"\""), false, "7"},
        {"marks that do not pair", kHeader + Line(kHour, "\"7'") + Line(kMinute, "\"") + Line(kSecond, "5\"") +
                                       Line(kTarget, "\"\"20\"\""), false, "\"7'"},
        {"lone CR lines", "[" + kSection + "]\r" + kHour + "=7\r" + kMinute + "=30\r" + kSecond + "=0\r" + kTarget +
                              "=20\r", false, "7"},
        {"UTF-16", Utf16File(kHeader + Line(kHour, "7") + Line(kMinute, fullWidth15) + Line(kSecond, "") +
                             Line(kTarget, "20")), true, "7"},
        {"UTF-16, quoted, CR lines and a comment", Utf16File("; x\r\n[" + kSection + "]\r" + kHour + "=\"7\"\r" +
                                                             kMinute + "='30'\r" + kTarget + "= \"20\" \r"), true, "7"},
        {"UTF-16, the section twice", Utf16File(kHeader + Line(kHour, "7") + "[other]\r\n" + kHeader + Line(kMinute, "5")),
         true, "7"},
        {"UTF-16 mark alone", "\xFF\xFE", true, ""},
    };
    int n = 0;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        TempFolder folder(L"read-as-system-" + std::to_wstring(++n));
        ASSERT_TRUE(wintest::WriteFileBytes(folder / L"Kelvaro.ini", f.file));
        const std::string path = folder.GbkPath() + "\\Kelvaro.ini";
        EXPECT_EQ(ReadSetting(folder.Path(), kHour), f.hour);
        for (const std::string* key : {&kHour, &kMinute, &kSecond, &kTarget}) {
            SCOPED_TRACE(wintest::ToGbk(wintest::FromGbk(*key)));
            const std::string system = SystemRead(path, *key, f.unicode);
            EXPECT_EQ(ReadSetting(folder.Path(), *key), system);
        }
        EXPECT_EQ(wintest::ReadFileBytes(folder / L"Kelvaro.ini"), f.file) << "reading never writes";
    }
}

// Files whose bytes are not what their mark says, and Notepad's UTF-8 without a mark: the values
// are read, and a save writes the file back in the form it was found in, the mark, the odd byte
// and every other line as they were.
TEST(SettingsFile, ReadsAndKeepsFilesInTheFormTheyWereFoundIn) {
    const std::string gbkComment = "; \xB6\xA8\xCA\xB1\r\n";  // ; 定时 in GBK
    const std::string gbkBody = gbkComment + kHeader + Line(kHour, "7");
    const auto utf8 = [](const std::string& gbk) {
        const std::wstring wide = wintest::FromGbk(gbk);
        std::string out(wide.size() * 3, '\0');
        out.resize(static_cast<size_t>(::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                                             out.data(), static_cast<int>(out.size()), nullptr,
                                                             nullptr)));
        return out;
    };
    const auto utf16 = [](const std::string& gbk, bool bigEndian) {
        std::string out;
        for (const wchar_t unit : wintest::FromGbk(gbk)) {
            const char high = static_cast<char>(static_cast<unsigned>(unit) >> 8);
            const char low = static_cast<char>(static_cast<unsigned>(unit) & 0xFF);
            out += bigEndian ? high : low;
            out += bigEndian ? low : high;
        }
        return out;
    };
    const struct {
        const char* name;
        std::string file;   // holding 时=7
        std::string saved;  // after 目标音量=35 was saved
    } cases[] = {
        {"UTF-8 mark before GBK text", "\xEF\xBB\xBF" + gbkBody, "\xEF\xBB\xBF" + gbkBody + Line(kTarget, "35")},
        {"UTF-8 mark before a cut UTF-8 sequence", "\xEF\xBB\xBF" + kHeader + Line(kHour, "7") + "\xE5\xAE",
         "\xEF\xBB\xBF" + kHeader + Line(kHour, "7") + "\xE5\xAE\r\n" + Line(kTarget, "35")},
        {"UTF-8 without a mark", utf8(gbkBody), utf8(gbkBody + Line(kTarget, "35"))},
        {"UTF-16 LE with an odd byte", "\xFF\xFE" + utf16(gbkBody, false) + "x",
         "\xFF\xFE" + utf16(gbkBody + Line(kTarget, "35"), false) + "x"},
        {"UTF-16 BE with an odd byte", "\xFE\xFF" + utf16(gbkBody, true) + "\x01",
         "\xFE\xFF" + utf16(gbkBody + Line(kTarget, "35"), true) + "\x01"},
        {"GBK that is not UTF-8 stays GBK", gbkBody, gbkBody + Line(kTarget, "35")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder(L"forms-" + std::to_wstring(++n));
        const std::wstring file = folder / L"Kelvaro.ini";
        ASSERT_TRUE(wintest::WriteFileBytes(file, c.file));
        SettingsFile settings(folder.Path());
        const SettingsRead read = settings.Read({kHour, kTarget});
        EXPECT_TRUE(read.read);
        EXPECT_EQ(read.values, (std::vector<std::string>{"7", ""}));
        settings.Save(kTarget, "35");
        EXPECT_EQ(testing::PrintToString(wintest::ReadFileBytes(file)), testing::PrintToString(c.saved));
        EXPECT_EQ(ReadSetting(folder.Path(), kTarget), "35");
    }
}

TEST(SettingsFile, ReadsWhatTheSystemsProfileFunctionsWrote) {
    TempFolder folder(L"by-system");
    const std::string path = folder.GbkPath() + "\\Kelvaro.ini";
    const std::string fullWidth = "\xA3\xB1\xA3\xB5";
    SystemWrite(path, kHour, "7");
    SystemWrite(path, kMinute, fullWidth);
    SystemWrite(path, kSecond, "");
    SystemWrite(path, kTarget, "20");
    SystemWrite(path, kHour, "8");
    const std::wstring dir = folder.Path();
    EXPECT_EQ(ReadSetting(dir, kHour), "8");
    EXPECT_EQ(ReadSetting(dir, kMinute), fullWidth);
    EXPECT_EQ(ReadSetting(dir, kSecond), "");
    EXPECT_EQ(ReadSetting(dir, kTarget), "20");
}

// The files the settings tests use, each put through one sequence of reads and writes by the
// system's profile functions and by the program's own: the same values read and the same bytes
// after every write.
TEST(SettingsFile, GivesTheSameBytesAsTheSystemsProfileFunctions) {
    std::string longValue;
    for (int i = 0; i < 12000; ++i) longValue.push_back(static_cast<char>('a' + i % 26));
    const std::string fullWidth15 = "\xA3\xB1\xA3\xB5";
    const std::string fullWidth60 = "\xA3\xB6\xA3\xB0";
    const struct {
        const char* name;
        std::optional<std::string> file;  // nullopt: no file
        bool unicode = false;             // a UTF-16 file, through the system's W functions
    } files[] = {
        {"no file", std::nullopt},
        {"empty", ""},
        {"other section", "[other]\r\n" + Line(kHour, "7")},
        {"one key", kHeader + Line(kMinute, "30")},
        {"all four", kHeader + Line(kHour, "7") + Line(kMinute, "30") + Line(kSecond, "0") + Line(kTarget, "20")},
        {"above the bounds", kHeader + Line(kHour, "30") + Line(kMinute, "5") + Line(kSecond, "6") + Line(kTarget, "150")},
        {"text", kHeader + Line(kHour, "7") + Line(kMinute, "abc") + Line(kSecond, "0") + Line(kTarget, "20")},
        {"full-width digits",
         kHeader + Line(kHour, "7") + Line(kMinute, fullWidth15) + Line(kSecond, fullWidth60) + Line(kTarget, "20")},
        {"missing target", kHeader + Line(kHour, "7") + Line(kMinute, "30") + Line(kSecond, "0")},
        {"long value", kHeader + Line(kHour, "7") + Line(kMinute, longValue) + Line(kSecond, "0") + Line(kTarget, "20")},
        {"hour and target", kHeader + Line(kHour, "30") + Line(kTarget, "150")},
        {"odd texts", kHeader + Line(kHour, "4294967297") + Line(kMinute, fullWidth15) + Line(kSecond, "abc")},
        {"quoted values", kHeader + Line(kHour, "\"7\"") + Line(kMinute, "'30'") + Line(kSecond, "\"\"") +
                              Line(kTarget, "\"20\"")},
        {"UTF-16 mark alone", "\xFF\xFE", true},
        {"UTF-16 other section", Utf16File("[other]\r\n" + Line(kHour, "7")), true},
        {"UTF-16 all four", Utf16File(kHeader + Line(kHour, "7") + Line(kMinute, "30") + Line(kSecond, "0") +
                                      Line(kTarget, "20")), true},
        {"UTF-16 quoted and missing target", Utf16File(kHeader + Line(kHour, "'7'") + Line(kMinute, fullWidth15) +
                                                       Line(kSecond, "\"0\"")), true},
    };
    // A start's loading (each key read and written back), then edits as the tests make them.
    const std::vector<ProfileStep> sequence = {
        {&kHour, std::nullopt},   {&kHour, "23"},   {&kMinute, std::nullopt}, {&kMinute, std::nullopt},
        {&kSecond, std::nullopt}, {&kTarget, std::nullopt},
        {&kHour, "2"},            {&kHour, "23"},   {&kHour, ""},             {&kTarget, "100"},
        {&kMinute, fullWidth15},  {&kSecond, "59"}, {&kTarget, ""},           {&kHour, std::nullopt},
        {&kTarget, std::nullopt}, {&kMinute, std::nullopt},
    };
    int n = 0;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        TempFolder system(L"profile-system-" + std::to_wstring(++n));
        TempFolder own(L"profile-own-" + std::to_wstring(n));
        const std::string systemPath = system.GbkPath() + "\\Kelvaro.ini";
        if (f.file) {
            ASSERT_TRUE(wintest::WriteFileBytes(system / L"Kelvaro.ini", *f.file));
            ASSERT_TRUE(wintest::WriteFileBytes(own / L"Kelvaro.ini", *f.file));
        }
        int step = 0;
        for (const ProfileStep& st : sequence) {
            SCOPED_TRACE("step " + std::to_string(++step));
            if (!st.written) {
                // A read's value is what the loading writes back: the next write of a read key.
                const std::string value = SystemRead(systemPath, *st.key, f.unicode);
                EXPECT_EQ(ReadSetting(own.Path(), *st.key), value);
                SystemWrite(systemPath, *st.key, value, f.unicode);
                WriteSetting(own.Path(), *st.key, value);
            } else {
                SystemWrite(systemPath, *st.key, *st.written, f.unicode);
                WriteSetting(own.Path(), *st.key, *st.written);
            }
            const std::string systemBytes = wintest::ReadFileBytes(system / L"Kelvaro.ini");
            const std::string ownBytes = wintest::ReadFileBytes(own / L"Kelvaro.ini");
            EXPECT_EQ(ownBytes.size(), systemBytes.size());
            ASSERT_TRUE(ownBytes == systemBytes) << "own: " << ownBytes.substr(0, 200) << "\nsystem: " << systemBytes.substr(0, 200);
        }
    }
}

// ---- Several instances saving one file ----

// The folder of this test's exe, where the build puts the test programs.
std::wstring BesideThisExe(std::wstring_view name) {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p = path;
    return p.substr(0, p.find_last_of(L'\\') + 1) + std::wstring(name);
}

// Two processes each save a few hundred keys of their own into one file at the same time, as
// two instances (one in each user's session) do at a suspend or a shutdown. Every value each
// one wrote is in the file at the end: no save was lost to the other's rename over a file it
// had read before, nor to the other's removal of its new file before its rename; and neither
// was left with a held save it could not land.
TEST(SaveLock, TwoProcessesSavingOneFileAtOnceLoseNothing) {
    TempFolder folder(L"two-savers");
    constexpr int kCount = 300;
    const std::wstring helper = BesideThisExe(L"win_save_race_helper.exe");
    std::vector<win::ScopedHandle> processes, threads;
    for (const wchar_t* tag : {L"a", L"b"}) {
        std::wstring command =
            L"\"" + helper + L"\" \"" + folder.Path() + L"\" " + tag + L" " + std::to_wstring(kCount);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION made{};
        ASSERT_TRUE(::CreateProcessW(helper.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                                     nullptr, nullptr, &startup, &made))
            << ::GetLastError();
        processes.emplace_back(made.hProcess);
        threads.emplace_back(made.hThread);
    }
    for (const win::ScopedHandle& t : threads) ::ResumeThread(t.get());  // both at once
    for (const win::ScopedHandle& p : processes) {
        ASSERT_EQ(::WaitForSingleObject(p.get(), 90'000), WAIT_OBJECT_0);
        DWORD code = 99;
        ::GetExitCodeProcess(p.get(), &code);
        EXPECT_EQ(code, 0u) << "its saves had not all landed at the end";
    }

    std::vector<std::string> keys;
    for (const char* tag : {"a", "b"})
        for (int i = 0; i < kCount; ++i) keys.push_back(tag + std::to_string(i));
    const std::vector<std::string_view> asked(keys.begin(), keys.end());
    const SettingsRead read = SettingsFile(folder.Path()).Read(asked);
    ASSERT_TRUE(read.read);
    int lost = 0;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (read.values[i] != std::to_string(i % kCount)) {
            if (++lost <= 5) ADD_FAILURE() << keys[i] << " reads '" << read.values[i] << "'";
        }
    EXPECT_EQ(lost, 0) << "saves lost";
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::wstring>{L"Kelvaro.ini"});

    // The saves did meet: the keys stand in the file in the order they were first saved, and
    // the two processes' keys take turns in it.
    const std::string bytes = wintest::ReadFileBytes(folder / L"Kelvaro.ini");
    int turns = 0;
    char last = 0;
    for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) {
        const char first = at + 2 < bytes.size() ? bytes[at + 2] : 0;
        if ((first == 'a' || first == 'b') && first != last) {
            if (last) ++turns;
            last = first;
        }
    }
    EXPECT_GE(turns, 2) << "the two processes did not save at the same time";
}

// A thread of this process in the middle of a save of the file, as another instance would be:
// it holds the file's save lock, for holdMs or until it is let go; or ends holding it.
class LockHolder {
public:
    enum class End { LetGo, Die };
    LockHolder(const std::wstring& file, DWORD holdMs, End end = End::LetGo)
        : taken_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), letGo_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        const std::wstring name = SaveLockNameOf(file);
        thread_ = std::thread([this, name, holdMs, end] {
            win::ScopedHandle lock(::CreateMutexW(nullptr, FALSE, name.c_str()));
            if (!lock || ::WaitForSingleObject(lock.get(), 5000) != WAIT_OBJECT_0) return;
            ::SetEvent(taken_.get());
            if (end == End::Die) return;  // the thread ends holding it: the lock is abandoned
            ::WaitForSingleObject(letGo_.get(), holdMs);
            ::ReleaseMutex(lock.get());
        });
        ok_ = ::WaitForSingleObject(taken_.get(), 5000) == WAIT_OBJECT_0;
        if (end == End::Die) thread_.join();
    }
    ~LockHolder() {
        ::SetEvent(letGo_.get());
        if (thread_.joinable()) thread_.join();
    }
    bool ok() const { return ok_; }

private:
    win::ScopedHandle taken_;
    win::ScopedHandle letGo_;
    std::thread thread_;
    bool ok_ = false;
};

// A save while another instance saves the file waits for it; when it lasts longer than the
// wait, the save is held, tried again at the ticks without waiting, and lands once the other's
// is done. Nothing was written meanwhile.
TEST(SaveLock, ASaveWaitsForAnothersAndIsHeldWhenItLastsTooLong) {
    TempFolder folder(L"lock-busy");
    const std::wstring dir = folder.Path();
    const std::wstring file = folder / L"Kelvaro.ini";
    const std::string original = kHeader + Line(kHour, "7") + Line(kMinute, "30");
    ASSERT_TRUE(wintest::WriteFileBytes(file, original));
    SettingsFile settings(dir);
    {
        LockHolder other(file, INFINITE);
        ASSERT_TRUE(other.ok());
        const ULONGLONG start = ::GetTickCount64();
        settings.Save(kHour, "8");
        const ULONGLONG waited = ::GetTickCount64() - start;
        EXPECT_GE(waited, 400u) << "the save did not wait for the other";
        EXPECT_LT(waited, 2000u);
        EXPECT_EQ(wintest::ReadFileBytes(file), original) << "written while another saved";
        EXPECT_EQ(NamesIn(dir), std::vector<std::wstring>{L"Kelvaro.ini"});
        // The tick's tries do not wait for it, again and again: the window stays responsive.
        const ULONGLONG retried = ::GetTickCount64();
        settings.RetryHeld();
        EXPECT_LT(::GetTickCount64() - retried, 250u) << "a tick waited for the other's save";
        EXPECT_EQ(wintest::ReadFileBytes(file), original) << "a tick's try wrote while another saved";
    }
    EXPECT_TRUE(RetryLands(settings, file, kHeader + Line(kHour, "8") + Line(kMinute, "30")));
    EXPECT_TRUE(RetryWritesNothing(settings, file)) << "the save that landed is still kept";

    // The other's save ends within the wait: this one follows it at once.
    LockHolder brief(file, 100);
    ASSERT_TRUE(brief.ok());
    settings.Save(kMinute, "45");
    EXPECT_EQ(wintest::ReadFileBytes(file), kHeader + Line(kHour, "8") + Line(kMinute, "45"));
    EXPECT_TRUE(RetryWritesNothing(settings, file));
}

// The lock's name taken by an object of another kind (any program may make one): there is no
// lock to be had, and saves go on without it rather than waiting for one for ever.
TEST(SaveLock, ANameTakenByAnotherKindOfObjectNeverStopsTheSaves) {
    TempFolder folder(L"lock-squatted");
    const std::wstring file = folder / L"Kelvaro.ini";
    win::ScopedHandle squatter(::CreateEventW(nullptr, TRUE, FALSE, SaveLockNameOf(file).c_str()));
    ASSERT_TRUE(squatter);
    SettingsFile settings(folder.Path());
    settings.Save(kHour, "7");
    settings.Save(kMinute, "30");
    EXPECT_EQ(wintest::ReadFileBytes(file), kHeader + Line(kHour, "7") + Line(kMinute, "30"));
    EXPECT_TRUE(RetryWritesNothing(settings, file));
}

// An instance ended in the middle of its save: the next save owns the lock all the same
// (WAIT_ABANDONED), and finds the folder as that save left it. Here it is what a drive without
// a journal leaves when the power goes between the removal of the file and the rename of the
// new one: only the new file, which becomes the file before this save changes it.
TEST(SaveLock, ASaveAfterAnInstanceDiedInItsSaveTakesTheLockAndWhatItLeft) {
    TempFolder folder(L"lock-abandoned");
    const std::wstring dir = folder.Path();
    const std::wstring file = folder / L"Kelvaro.ini";
    ASSERT_TRUE(wintest::WriteFileBytes(folder / L"Kelvaro.ini.new", kHeader + Line(kHour, "7") + Line(kMinute, "30")));
    // The lock outlives the dead holder's handle, as another instance's open handle keeps it.
    win::ScopedHandle kept(::CreateMutexW(nullptr, FALSE, SaveLockNameOf(file).c_str()));
    ASSERT_TRUE(kept);
    SettingsFile settings(dir);
    {
        LockHolder dead(file, 0, LockHolder::End::Die);
        ASSERT_TRUE(dead.ok());
    }
    settings.Save(kMinute, "45");
    EXPECT_EQ(wintest::ReadFileBytes(file), kHeader + Line(kHour, "7") + Line(kMinute, "45"));
    EXPECT_EQ(NamesIn(dir), std::vector<std::wstring>{L"Kelvaro.ini"});
    EXPECT_TRUE(RetryWritesNothing(settings, file));

    // And it let the lock go: another thread takes it at once.
    LockHolder next(file, 0);
    EXPECT_TRUE(next.ok());
}

// Two spellings of one path take turns through one lock: letter case (also beyond ASCII), a
// folder's short 8.3 name, a way round through "..". Other files have locks of their own.
TEST(SaveLock, TwoSpellingsOfOnePathMeetOtherFilesDoNot) {
    TempFolder folder(L"lock-name");
    ASSERT_TRUE(::CreateDirectoryW((folder / L"Long Folder \u00C4rger").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((folder / L"Other").c_str(), nullptr));
    const std::wstring file = folder / L"Long Folder \u00C4rger\\Kelvaro.ini";
    wchar_t shortFolder[MAX_PATH] = {};
    ASSERT_NE(::GetShortPathNameW((folder / L"Long Folder \u00C4rger").c_str(), shortFolder, MAX_PATH), 0u);
    const std::wstring spellings[] = {
        folder / L"long folder \u00E4rger\\KELVARO.INI",
        folder / L"LONG FOLDER \u00C4RGER\\kelvaro.ini",
        folder / L"Other\\..\\Long Folder \u00C4rger\\Kelvaro.ini",
        std::wstring(shortFolder) + L"\\Kelvaro.ini",
    };
    const std::wstring name = SaveLockNameOf(file);
    for (const std::wstring& s : spellings) EXPECT_EQ(SaveLockNameOf(s), name) << wintest::ToGbk(s);
    for (const std::wstring& other : {folder / L"Other\\Kelvaro.ini", file + L".new", folder / L"Kelvaro.ini"})
        EXPECT_NE(SaveLockNameOf(other), name) << wintest::ToGbk(other);
}

// Any signed-in user's instance may open the lock to wait on it and let it go (two users of
// one PC keep one folder): the access list grants Authenticated Users that, and nobody the
// right to change the lock or its access list.
TEST(SaveLock, EverySignedInUserMayWaitOnItAndNoneMayChangeIt) {
    TempFolder folder(L"lock-access");
    SettingsFile settings(folder.Path());
    settings.Save(kHour, "7");  // the lock is made at the first save and kept
    const std::wstring name = SaveLockNameOf(folder / L"Kelvaro.ini");
    win::ScopedHandle lock(::OpenMutexW(READ_CONTROL, FALSE, name.c_str()));
    ASSERT_TRUE(lock) << ::GetLastError();
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(::GetSecurityInfo(lock.get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr) << "no access list: anyone may do anything";
    BYTE users[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof users;
    ASSERT_TRUE(::CreateWellKnownSid(WinAuthenticatedUserSid, nullptr, users, &size));
    ACCESS_MASK usersMay = 0;
    ACCESS_MASK anyoneMay = 0;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        ASSERT_TRUE(::GetAce(dacl, i, &ace));
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        anyoneMay |= allowed->Mask;
        if (::EqualSid(const_cast<DWORD*>(&allowed->SidStart), users)) usersMay |= allowed->Mask;
    }
    ::LocalFree(descriptor);
    EXPECT_EQ(usersMay & (SYNCHRONIZE | MUTEX_MODIFY_STATE), static_cast<ACCESS_MASK>(SYNCHRONIZE | MUTEX_MODIFY_STATE));
    EXPECT_EQ(anyoneMay & (WRITE_DAC | WRITE_OWNER | DELETE | GENERIC_ALL | GENERIC_WRITE), 0u);
}

// The file calls of the system, but the new file of the first save is removed just before its
// rename, as another process would remove it.
class NewFileRemovedBeforeRename final : public FileCalls {
public:
    std::uint32_t GetAttributes(const std::wstring& path, std::uint32_t& attributes) override {
        return system_.GetAttributes(path, attributes);
    }
    std::uint32_t Create(const std::wstring& path, std::uint32_t attributes) override {
        return system_.Create(path, attributes);
    }
    std::uint32_t Write(std::string_view bytes) override { return system_.Write(bytes); }
    std::uint32_t Flush() override { return system_.Flush(); }
    void Close() override { system_.Close(); }
    std::uint32_t MoveOver(const std::wstring& from, const std::wstring& to) override {
        if (!removed_) removed_ = ::DeleteFileW(from.c_str()) != FALSE;
        return system_.MoveOver(from, to);
    }
    std::uint32_t Delete(const std::wstring& path) override { return system_.Delete(path); }
    bool removed() const { return removed_; }

private:
    SystemFileCalls system_;
    bool removed_ = false;
};

// A save whose new file is gone when it is to be renamed is held, not lost: the file stays as
// it was, and the next try writes it.
TEST(SettingsFile, ASaveWhoseNewFileVanishedBeforeItsRenameLandsAtTheNextTry) {
    TempFolder folder(L"new-vanished");
    const std::wstring file = folder / L"Kelvaro.ini";
    const std::string original = kHeader + Line(kHour, "7") + Line(kMinute, "30");
    ASSERT_TRUE(wintest::WriteFileBytes(file, original));
    NewFileRemovedBeforeRename calls;
    SettingsFile settings(folder.Path(), calls);
    settings.Save(kHour, "8");
    ASSERT_TRUE(calls.removed());
    EXPECT_EQ(wintest::ReadFileBytes(file), original);
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::wstring>{L"Kelvaro.ini"});
    EXPECT_TRUE(RetryLands(settings, file, kHeader + Line(kHour, "8") + Line(kMinute, "30"))) << "the save was dropped";
    EXPECT_TRUE(RetryWritesNothing(settings, file)) << "the save that landed is still kept";
}

}  // namespace
}  // namespace kelvaro
