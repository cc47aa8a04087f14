#include "ui/accessible_name.h"

#include <utility>

#include "ui/accessible_object.h"

namespace kelvaro::ui {

win::ComPtr<IAccPropServices> OpenAnnotationService() noexcept {
    win::ComPtr<IAccPropServices> service;
    if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                  reinterpret_cast<void**>(service.GetAddressOf()))))
        service.Reset();
    return service;
}

void AccessibleName::Set(HWND window, std::wstring name, IAccPropServices* service) {
    Clear();
    window_ = window;
    name_ = std::move(name);
    if (!window_ || name_.empty() || !service) return;
    // OBJID_CLIENT is a negative LONG the call takes as a DWORD.
    if (SUCCEEDED(service->SetHwndPropStr(window_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                                          name_.c_str())))
        annotated_ = service;
}

void AccessibleName::Clear() noexcept {
    if (!annotated_) return;
    const MSAAPROPID props[] = {PROPID_ACC_NAME};
    annotated_->ClearHwndProps(window_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, props, 1);
    annotated_.Reset();
}

std::optional<LRESULT> AccessibleName::AnswerGetObject(WPARAM wp, LPARAM lp) const noexcept {
    if (annotated_ || !window_ || name_.empty()) return std::nullopt;
    return AnswerGetObjectNamed(window_, wp, lp, name_);
}

}  // namespace kelvaro::ui
