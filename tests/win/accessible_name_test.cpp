// The edit boxes' names for screen readers, on main windows made in this process: by Dynamic
// Annotation, and where the system cannot annotate a box, by the box's own object.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <oleacc.h>

#include "text/codepage.h"
#include "ui/form.h"
#include "ui/main_window.h"
#include "win/scoped.h"
#include "win_support.h"

namespace kelvaro {
namespace {

using ui::Control;
using wintest::TestWindow;

// The edit boxes are named by Dynamic Annotation; a stand-in for the annotation service
// records what it is asked, and refuses the names it is told to refuse (as Wine's refuses all).

struct AnnotationCall {
    std::string what;  // "set", "clear" or the name of any other method
    HWND window = nullptr;
    DWORD object = 0, child = 0;
    std::vector<GUID> props;
    std::wstring text;
    bool windowThere = false;  // the window still existed at the call
};

class AnnotationRecorder final : public IAccPropServices {
public:
    std::vector<AnnotationCall> calls;
    std::vector<std::wstring> refused;  // names SetHwndPropStr answers E_NOTIMPL for

    HRESULT WINAPI QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IAccPropServices) {
            *out = static_cast<IAccPropServices*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG WINAPI AddRef() override { return ++refs_; }
    ULONG WINAPI Release() override { return --refs_; }  // lives on the test's stack
    ULONG refs() const { return refs_; }

    HRESULT WINAPI SetHwndPropStr(HWND hwnd, DWORD object, DWORD child, MSAAPROPID prop, LPCWSTR str) override {
        calls.push_back({"set", hwnd, object, child, {prop}, str ? str : L"(null)", ::IsWindow(hwnd) != FALSE});
        for (const std::wstring& r : refused)
            if (str && r == str) return E_NOTIMPL;
        return S_OK;
    }
    HRESULT WINAPI ClearHwndProps(HWND hwnd, DWORD object, DWORD child, const MSAAPROPID* props, int count) override {
        AnnotationCall c{"clear", hwnd, object, child, {}, {}, ::IsWindow(hwnd) != FALSE};
        for (int i = 0; props && i < count; ++i) c.props.push_back(props[i]);
        calls.push_back(c);
        return S_OK;
    }
    // Nothing else is the program's to call.
    HRESULT WINAPI SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override { return Other("SetPropValue"); }
    HRESULT WINAPI SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
        return Other("SetPropServer");
    }
    HRESULT WINAPI ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override { return Other("ClearProps"); }
    HRESULT WINAPI SetHwndProp(HWND, DWORD, DWORD, MSAAPROPID, VARIANT) override { return Other("SetHwndProp"); }
    HRESULT WINAPI SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
        return Other("SetHwndPropServer");
    }
    HRESULT WINAPI ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override {
        return Other("ComposeHwndIdentityString");
    }
    HRESULT WINAPI DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override {
        return Other("DecomposeHwndIdentityString");
    }
    HRESULT WINAPI SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return Other("SetHmenuProp"); }
    HRESULT WINAPI SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return Other("SetHmenuPropStr"); }
    HRESULT WINAPI SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
        return Other("SetHmenuPropServer");
    }
    HRESULT WINAPI ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override { return Other("ClearHmenuProps"); }
    HRESULT WINAPI ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override {
        return Other("ComposeHmenuIdentityString");
    }
    HRESULT WINAPI DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override {
        return Other("DecomposeHmenuIdentityString");
    }

private:
    HRESULT Other(const char* name) {
        calls.push_back({name});
        return E_NOTIMPL;
    }
    ULONG refs_ = 1;
};

struct NamedBox {
    Control box;
    const wchar_t* name;
};
const NamedBox kNamedBoxes[] = {{Control::编辑框_时, L"\u65F6"},        // 时
                                {Control::编辑框_分, L"\u5206"},        // 分
                                {Control::编辑框_秒, L"\u79D2"},        // 秒
                                {Control::目标音量, L"\u76EE\u6807"},   // 目标
                                {Control::当前, L"\u5F53\u524D"}};      // 当前

std::wstring TakeText(BSTR text) {
    std::wstring out = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring(L"(none)");
    ::SysFreeString(text);
    return out;
}

// What a client in this process hears of a box through the box's own answer to WM_GETOBJECT.
struct BoxObject {
    LRESULT answer = 0;  // the box's own answer; 0: it left the message to the system
    std::wstring name, value;
    long role = 0;
    HWND fromOleWindow = nullptr;  // IOleWindow::GetWindow of the object itself
    HWND fromAccessible = nullptr; // WindowFromAccessibleObject
};

BoxObject AskBox(HWND box) {
    BoxObject o;
    o.answer = ::SendMessageW(box, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    if (o.answer <= 0) return o;
    win::ComPtr<IAccessible> object;
    if (FAILED(::ObjectFromLresult(o.answer, IID_IAccessible, 0, reinterpret_cast<void**>(object.GetAddressOf()))))
        return o;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (object->get_accName(self, &text) == S_OK) o.name = TakeText(text);
    text = nullptr;
    if (object->get_accValue(self, &text) == S_OK) o.value = TakeText(text);
    VARIANT role{};
    if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) o.role = role.lVal;
    win::ComPtr<IOleWindow> window;
    if (SUCCEEDED(object->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(window.GetAddressOf()))))
        window->GetWindow(&o.fromOleWindow);
    ::WindowFromAccessibleObject(object.Get(), &o.fromAccessible);
    return o;
}

class ScreenReaderNames : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { ::CoUninitialize(); }
};

TEST_F(ScreenReaderNames, EachBoxIsAnnotatedWithItsCaptionAndClearedBeforeItIsDestroyed) {
    const std::wstring kCurrent = L"\u5F53\u524D";
    const struct Case {
        const char* name;
        bool service;                       // false: the system has no annotation service
        std::vector<std::wstring> refused;  // the names the service refuses
    } cases[] = {
        {"the service takes every name", true, {}},
        {"the service refuses every name (Wine)", true, {L"\u65F6", L"\u5206", L"\u79D2", L"\u76EE\u6807", kCurrent}},
        {"the service refuses one name", true, {kCurrent}},
        {"no service", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnnotationRecorder recorder;
        recorder.refused = c.refused;
        std::vector<HWND> boxes;
        {
            TestWindow w(c.service ? win::ComPtr<IAccPropServices>(&recorder) : win::ComPtr<IAccPropServices>());
            ASSERT_TRUE(w.created);
            std::vector<AnnotationCall> sets = recorder.calls;
            ASSERT_EQ(sets.size(), c.service ? std::size(kNamedBoxes) : 0u) << "one name set for each box";
            for (size_t i = 0; i < std::size(kNamedBoxes); ++i) {
                const NamedBox& b = kNamedBoxes[i];
                SCOPED_TRACE(std::to_string(i));
                const HWND box = wintest::ControlWindow(w.window, b.box);
                ASSERT_NE(box, nullptr);
                boxes.push_back(box);
                if (c.service) {
                    const AnnotationCall& set = sets[i];
                    EXPECT_EQ(set.what, "set");
                    EXPECT_EQ(set.window, box);
                    EXPECT_EQ(set.object, static_cast<DWORD>(OBJID_CLIENT));
                    EXPECT_EQ(set.child, static_cast<DWORD>(CHILDID_SELF));
                    ASSERT_EQ(set.props.size(), 1u);
                    EXPECT_TRUE(set.props[0] == PROPID_ACC_NAME) << "not the name property";
                    EXPECT_EQ(set.text, b.name);
                    EXPECT_TRUE(set.windowThere);
                }
                const bool annotated =
                    c.service && std::find(c.refused.begin(), c.refused.end(), b.name) == c.refused.end();
                const BoxObject o = AskBox(box);
                if (annotated) {
                    // The system's own object answers, with the name the service holds.
                    EXPECT_EQ(o.answer, 0) << "the box answers WM_GETOBJECT itself though it is annotated";
                    continue;
                }
                ASSERT_GT(o.answer, 0) << "no name without the annotation: the box gave no object of its own";
                EXPECT_EQ(o.name, b.name);
                EXPECT_EQ(o.role, ROLE_SYSTEM_TEXT) << "the system's answers stand beside the name";
                EXPECT_EQ(o.value, ToUtf16(w.window.Text(b.box)));
                EXPECT_EQ(o.fromOleWindow, box) << "the object hands out no IOleWindow of the system's";
                EXPECT_EQ(o.fromAccessible, box);
            }
            EXPECT_EQ(::SendMessageW(boxes[0], WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_WINDOW)), 0)
                << "only the client object is the box's to answer for";
            recorder.calls.clear();
        }
        // The window is gone: each name the service took was taken back while its box was there.
        std::vector<AnnotationCall> clears;
        for (const AnnotationCall& call : recorder.calls) {
            EXPECT_EQ(call.what, "clear") << "a call at the end other than ClearHwndProps";
            clears.push_back(call);
        }
        std::vector<HWND> annotatedBoxes;
        for (size_t i = 0; i < std::size(kNamedBoxes); ++i)
            if (c.service &&
                std::find(c.refused.begin(), c.refused.end(), kNamedBoxes[i].name) == c.refused.end())
                annotatedBoxes.push_back(boxes[i]);
        ASSERT_EQ(clears.size(), annotatedBoxes.size()) << "one clearing for each name set, none for a refused one";
        for (size_t i = 0; i < clears.size(); ++i) {
            EXPECT_EQ(clears[i].window, annotatedBoxes[i]);
            EXPECT_EQ(clears[i].object, static_cast<DWORD>(OBJID_CLIENT));
            EXPECT_EQ(clears[i].child, static_cast<DWORD>(CHILDID_SELF));
            ASSERT_EQ(clears[i].props.size(), 1u);
            EXPECT_TRUE(clears[i].props[0] == PROPID_ACC_NAME);
            EXPECT_TRUE(clears[i].windowThere) << "cleared after the box was destroyed";
        }
        EXPECT_EQ(recorder.refs(), 1u) << "the window keeps a reference to the service after it is gone";
    }
}

}  // namespace
}  // namespace kelvaro
