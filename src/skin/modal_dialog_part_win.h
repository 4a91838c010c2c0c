// A modal dialog as the window that opens it holds it: run it, ask whether it is open, close it from
// outside (the keyboard was detached, the program ends), and reach its window (a language change).
#pragma once

#include <windows.h>

namespace kv {

class ModalDialogPart {
public:
    virtual ~ModalDialogPart() = default;
    virtual INT_PTR RunModal() = 0;
    [[nodiscard]] virtual bool IsOpen() const = 0;
    [[nodiscard]] virtual int OpenCount() const = 0;
    virtual void Close() = 0;
    [[nodiscard]] virtual HWND Handle() const = 0;  // receives MSG_LANGUAGE while open
};

}  // namespace kv
