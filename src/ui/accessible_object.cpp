#include "ui/accessible_object.h"

#include <oleacc.h>

#include <new>

#include "win/scoped.h"

namespace kelvaro::ui {
namespace {

const IID kAccessibleIid = __uuidof(IAccessible);

// oleacc.dll, loaded from the system folder when a screen reader first asks (a user without one
// never loads it), and kept for the life of the process, as the objects it made may be.
struct Oleacc {
    decltype(&::CreateStdAccessibleObject) createStandard = nullptr;
    decltype(&::LresultFromObject) lresultFromObject = nullptr;
};

const Oleacc& LoadOleacc() {
    static const Oleacc loaded = [] {
        Oleacc o;
        wchar_t folder[MAX_PATH];
        const UINT n = ::GetSystemDirectoryW(folder, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return o;
        const std::wstring path = std::wstring(folder, n) + L"\\oleacc.dll";
        const HMODULE module = ::LoadLibraryW(path.c_str());
        if (!module) return o;
        o.createStandard = reinterpret_cast<decltype(&::CreateStdAccessibleObject)>(
            reinterpret_cast<void*>(::GetProcAddress(module, "CreateStdAccessibleObject")));
        o.lresultFromObject = reinterpret_cast<decltype(&::LresultFromObject)>(
            reinterpret_cast<void*>(::GetProcAddress(module, "LresultFromObject")));
        return o;
    }();
    return loaded;
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

HRESULT GiveText(const std::wstring& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The system's object of the window with its name replaced. Every call comes on the thread
// that owns the window (the object lives in its apartment; other processes reach it through
// COM's marshalling).
class AccessibleObject final : public IAccessible {
public:
    AccessibleObject(win::ComPtr<IAccessible> standard, std::wstring name)
        : standard_(std::move(standard)), name_(std::move(name)) {}

    // IUnknown: the interfaces the name lives in are this object's; for any other the
    // system's object answers for itself.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kAccessibleIid) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return standard_->QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = ::InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch: the system's object answers for the interface's type information, and a
    // property read through Invoke is read from this object with it, so the name is this
    // object's there too (without type information, the system's object answers).
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return standard_->GetTypeInfoCount(n); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override {
        return standard_->GetTypeInfo(i, lcid, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
        return standard_->GetIDsOfNames(iid, names, count, lcid, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* info, UINT* arg) override {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        win::ComPtr<ITypeInfo> type;
        if (SUCCEEDED(standard_->GetTypeInfo(0, lcid, type.GetAddressOf())) && type)
            return ::DispInvoke(static_cast<IAccessible*>(this), type.Get(), id, flags, params, result, info, arg);
        return standard_->Invoke(id, iid, lcid, flags, params, result, info, arg);
    }

    // IAccessible: the name, and the rest as the system says it.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (IsSelf(child) && !name_.empty()) return GiveText(name_, name);
        return standard_->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return standard_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return standard_->accDoDefaultAction(child);
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        return standard_->get_accChild(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return standard_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return standard_->get_accHelp(child, help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
        return standard_->get_accKeyboardShortcut(child, keys);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG how, VARIANT child) override { return standard_->accSelect(how, child); }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
        return standard_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }  // obsolete in MSAA
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

private:
    ~AccessibleObject() = default;

    LONG refs_ = 1;
    win::ComPtr<IAccessible> standard_;
    std::wstring name_;
};

}  // namespace

std::optional<LRESULT> AnswerGetObjectNamed(HWND window, WPARAM wp, LPARAM lp, const std::wstring& name) noexcept {
    // lParam is an object id, a DWORD that the system sign-extends on 64-bit Windows.
    if (static_cast<LONG>(static_cast<DWORD>(lp)) != OBJID_CLIENT) return std::nullopt;
    const Oleacc& oleacc = LoadOleacc();
    if (!oleacc.createStandard || !oleacc.lresultFromObject) return std::nullopt;
    win::ComPtr<IAccessible> standard;
    if (FAILED(oleacc.createStandard(window, OBJID_CLIENT, kAccessibleIid,
                                           reinterpret_cast<void**>(standard.GetAddressOf()))) ||
        !standard)
        return std::nullopt;
    AccessibleObject* object = nullptr;
    try {
        object = new AccessibleObject(std::move(standard), name);
    } catch (...) {
        return std::nullopt;
    }
    const LRESULT answer = oleacc.lresultFromObject(kAccessibleIid, wp, object);
    object->Release();  // LresultFromObject holds its own reference while the object is asked for
    if (answer < 0) return std::nullopt;  // an HRESULT: no object was given
    return answer;
}

}  // namespace kelvaro::ui
