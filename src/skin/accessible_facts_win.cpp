/*
 * Gives a control an accessibility object whose name, description and added state bits come from a
 * callback supplied by its owner. SetAccessibleFacts stores the callback on the heap under a
 * window property and installs Subclass. Subclass answers WM_GETOBJECT for the client object by
 * wrapping the system's standard proxy in Annotated, and at WM_NCDESTROY it frees the callback and
 * removes the property and the subclass. Annotated forwards every IAccessible call to the proxy
 * except the name, description and state reads, which look the property up afresh on each call.
 * The two notify functions raise WinEvents so that listening clients read again.
 */
#include "skin/accessible_facts_win.h"

#include <commctrl.h>
#include <oleacc.h>

#include <memory>

namespace kv::skin {
namespace {

// The system's IID_IAccessible, written out: the one some import libraries carry is another GUID.
constexpr GUID kIidAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
// The same id must be passed to SetWindowSubclass and RemoveWindowSubclass; together with Subclass
// it identifies this hook on the control.
constexpr UINT_PTR kSubclassId = 0x4143;  // "AC"
// Holds the heap-allocated AccessibleFactsSource; its presence on a window also tells
// SetAccessibleFacts that the subclass is already installed.
constexpr wchar_t kPropFacts[] = L"Kelvane.AccessibleFacts";

// Null for a null handle, for a window never given facts, and after WM_NCDESTROY has removed the
// property.
AccessibleFactsSource* SourceOf(HWND control) {
    return control ? static_cast<AccessibleFactsSource*>(GetPropW(control, kPropFacts)) : nullptr;
}

// Only questions about the control itself get the owner's facts; child ids and variants of any
// other type go to the proxy.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// Length-counted, so the whole string is copied; returns null when allocation fails, which the
// callers turn into E_OUTOFMEMORY.
BSTR AllocText(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

// The proxy with the owner's facts over it. It looks the source up by the window each time: a client may
// keep the object after the control is gone, and then gets the proxy's answers.
class Annotated final : public IAccessible {
public:
    // Takes over the caller's reference on proxy, which is released when this object's count
    // reaches zero.
    Annotated(HWND control, IAccessible* proxy) : control_(control), proxy_(proxy) {}

    // Queries for any interface other than these three fail here, even when the proxy supports it.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kIidAccessible) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at 1, the creator's reference; see AnswerGetObject.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        // The last release drops the wrapped proxy and then the wrapper; the destructor is
        // private, so this is the only path that deletes it.
        if (left == 0) {
            proxy_->Release();
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return proxy_->GetTypeInfoCount(n); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override { return proxy_->GetTypeInfo(i, l, t); }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {
        return proxy_->GetIDsOfNames(r, n, c, l, d);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e,
                                     UINT* a) override {
        return proxy_->Invoke(d, r, l, f, p, v, e, a);
    }

    // A non-empty owner name wins; an empty name, a missing source or an empty std::function falls
    // through to the proxy, whose name is the window text.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (name != nullptr && IsSelf(child)) {
            if (AccessibleFactsSource* source = SourceOf(control_); source && *source) {
                const AccessibleFacts facts = (*source)();
                if (!facts.name.empty()) {
                    *name = AllocText(facts.name);
                    return *name ? S_OK : E_OUTOFMEMORY;
                }
            }
        }
        return proxy_->get_accName(child, name);
    }
    // Unlike the name, once a source exists an empty description gives S_FALSE with a null string
    // instead of the proxy's answer, so the owner decides the description entirely.
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        if (text != nullptr && IsSelf(child)) {
            if (AccessibleFactsSource* source = SourceOf(control_); source && *source) {
                const AccessibleFacts facts = (*source)();
                if (!facts.description.empty()) {
                    *text = AllocText(facts.description);
                    return *text ? S_OK : E_OUTOFMEMORY;
                }
                *text = nullptr;
                return S_FALSE;
            }
        }
        return proxy_->get_accDescription(child, text);
    }
    // The proxy's state is read first and the owner's bits are ORed on; for example,
    // STATE_SYSTEM_FOCUSABLE from the proxy and STATE_SYSTEM_CHECKED from the owner give both.
    // Bits are only ever added, and only to a VT_I4 answer.
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        const HRESULT hr = proxy_->get_accState(child, state);
        if (SUCCEEDED(hr) && state != nullptr && state->vt == VT_I4 && IsSelf(child)) {
            if (AccessibleFactsSource* source = SourceOf(control_); source && *source)
                state->lVal |= (*source)().addedState;
        }
        return hr;
    }

    // Everything from here on is the proxy's answer, unchanged.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override { return proxy_->get_accParent(p); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* n) override { return proxy_->get_accChildCount(n); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** p) override { return proxy_->get_accChild(c, p); }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT c, BSTR* v) override { return proxy_->get_accValue(c, v); }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT c, VARIANT* r) override { return proxy_->get_accRole(c, r); }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* h) override { return proxy_->get_accHelp(c, h); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* f, VARIANT c, long* t) override {
        return proxy_->get_accHelpTopic(f, c, t);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT c, BSTR* k) override {
        return proxy_->get_accKeyboardShortcut(c, k);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* f) override { return proxy_->get_accFocus(f); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* s) override { return proxy_->get_accSelection(s); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* a) override {
        return proxy_->get_accDefaultAction(c, a);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long f, VARIANT c) override { return proxy_->accSelect(f, c); }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT c) override {
        return proxy_->accLocation(x, y, w, h, c);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long d, VARIANT s, VARIANT* e) override { return proxy_->accNavigate(d, s, e); }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* c) override { return proxy_->accHitTest(x, y, c); }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT c) override { return proxy_->accDoDefaultAction(c); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT c, BSTR n) override { return proxy_->put_accName(c, n); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT c, BSTR v) override { return proxy_->put_accValue(c, v); }

private:
    ~Annotated() = default;
    LONG refs_ = 1;
    // Kept only to look the property up; once the control is destroyed, lookups give null and the
    // three overridden reads fall back to the proxy.
    HWND control_;
    IAccessible* proxy_;
};

// Returns the value WM_GETOBJECT should return, or 0 on any failure so that the caller falls back
// to default handling.
LRESULT AnswerGetObject(HWND control, WPARAM flags) {
    // The object goes to the client through COM: the thread needs it (an apartment of its own; a thread that
    // has one already keeps it).
    static thread_local const bool comReady = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    (void)comReady;
    // The system's proxy for the control's class, with one reference that Annotated takes over.
    IAccessible* proxy = nullptr;
    if (FAILED(CreateStdAccessibleObject(control, OBJID_CLIENT, kIidAccessible, reinterpret_cast<void**>(&proxy))) ||
        proxy == nullptr)
        return 0;
    auto* annotated = new (std::nothrow) Annotated(control, proxy);
    if (annotated == nullptr) {
        proxy->Release();
        return 0;
    }
    // LresultFromObject takes its own reference for the client; dropping the creation reference
    // then leaves the wrapper alive only as long as the client holds it. A negative result is a
    // failure HRESULT and is mapped to 0.
    const LRESULT result = LresultFromObject(kIidAccessible, flags, annotated);
    annotated->Release();
    return result < 0 ? 0 : result;
}

LRESULT CALLBACK Subclass(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    // OBJID_CLIENT is negative, so the low 32 bits of lParam are compared as a signed value;
    // windows without a source pass straight through.
    if (message == WM_GETOBJECT && static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT && SourceOf(control)) {
        // A zero answer falls through to DefSubclassProc, which gives the system's default object.
        if (const LRESULT answer = AnswerGetObject(control, wParam); answer != 0) return answer;
    }
    // The last message the window receives: the source is freed through unique_ptr and the hook
    // removed, and the message is still passed on below.
    if (message == WM_NCDESTROY) {
        std::unique_ptr<AccessibleFactsSource> gone(SourceOf(control));
        RemovePropW(control, kPropFacts);
        RemoveWindowSubclass(control, Subclass, kSubclassId);
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace

// False for a null control or when installing fails; when SetPropW fails the subclass is removed
// again, and the moved-in source is freed with held.
bool SetAccessibleFacts(HWND control, AccessibleFactsSource source) {
    if (control == nullptr) return false;
    // A second call only swaps the callback in place; the subclass is already there.
    if (AccessibleFactsSource* existing = SourceOf(control)) {
        *existing = std::move(source);
        return true;
    }
    if (!SetWindowSubclass(control, Subclass, kSubclassId, 0)) return false;
    // Owned by held until SetPropW succeeds; release then hands ownership to the property, which
    // Subclass frees at WM_NCDESTROY.
    auto held = std::make_unique<AccessibleFactsSource>(std::move(source));
    if (!SetPropW(control, kPropFacts, held.get())) {
        RemoveWindowSubclass(control, Subclass, kSubclassId);
        return false;
    }
    held.release();
    return true;
}

// Clients that cached the name ask again, and get_accName then calls the source again.
void AccessibleNameChanged(HWND control) {
    if (control) NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

void AccessibleStateChanged(HWND control) {
    if (control) NotifyWinEvent(EVENT_OBJECT_STATECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace kv::skin
