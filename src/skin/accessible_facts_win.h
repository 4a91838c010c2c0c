// What a screen reader hears of a control whose window text cannot say it: a picture button that shows
// its caption in its picture, a G-key whose window text is its bank name ("A3") while it is named by its
// key ("G3"). The control answers WM_GETOBJECT with the system's own proxy for it, in which the name, the
// description and added state bits come from the control's owner, asked each time a client reads them (so
// they follow a language change at once). Everything else (role, place, focus, default action) is the
// proxy's. Runs on the control's thread; the proxy's calls arrive there too.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace kv::skin {

struct AccessibleFacts {
    std::wstring name;         // empty: the proxy's (the window text)
    std::wstring description;  // empty: none
    long addedState = 0;       // STATE_SYSTEM_* bits added to the proxy's
};

using AccessibleFactsSource = std::function<AccessibleFacts()>;

// The control answers with these facts from now on, until it is destroyed (then the source is dropped).
// A second call replaces the source.
[[nodiscard]] bool SetAccessibleFacts(HWND control, AccessibleFactsSource source);

// Tells clients that listen (a screen reader) that the control's name or state changed.
void AccessibleNameChanged(HWND control);
void AccessibleStateChanged(HWND control);

}  // namespace kv::skin
