/*
 * Builds the tool-tip text of a key button: the G-key label or the key's name, and for an assigned
 * slot a localised prefix, the assigned key, macro, media or function name and a closing
 * parenthesis. Both the full text and the assignment part are cut to kPromptCapacity; macro names
 * are found by id under the ProfileData lock.
 */
#include "keys/assignment_describe.h"

#include <vector>

#include "keys/action_catalogue.h"
#include "keys/key_name.h"
#include "core/wide_text.h"

namespace kv {

namespace {

std::wstring NameOf(KeyCode code, const TextSource& texts) {
    // KeyName returns how many characters it wrote, and only those become the string, so the
    // buffer's trailing zeros are dropped.
    std::vector<wchar_t> buf(kPromptCapacity, L'\0');
    const std::size_t n = KeyName(code, buf.data(), buf.size(), texts);
    return std::wstring(buf.data(), n);
}

std::wstring MacroNameOf(const ProfileData& data, uint32_t id) {
    std::lock_guard<std::mutex> hold(data.lock);
    // A linear search by id; when no macro has that id, the name part is left empty.
    for (const MacroRecord& m : data.content.macros)
        if (m.id == id) return WideFromUtf16(m.Name());
    return {};
}

}  // namespace

std::wstring CutToCapacity(std::wstring text, std::size_t capacity) {
    if (capacity == 0) return {};
    // With capacity 260, a text of up to 259 characters comes back unchanged; a 300-character text
    // is cut to 259, or to 258 when the 259th is a high surrogate.
    if (text.size() <= capacity - 1) return text;
    std::size_t keep = capacity - 1;
    if constexpr (sizeof(wchar_t) == 2) {
        const auto last = static_cast<unsigned>(text[keep - 1]);
        if (keep > 0 && last >= 0xD800 && last < 0xDC00) --keep;  // never leave half a pair
    }
    text.resize(keep);
    return text;
}

AssignmentPrompt DescribeAssignment(int gButton, KeyCode key, const KeySlot& slot, const ProfileData& data,
                                    const TextSource& texts) {
    AssignmentPrompt p;
    p.text = gButton >= 0 ? L"G" + std::to_wstring(gButton + 1) : NameOf(key, texts);
    if (slot.type == ASSIGN_DEFAULT) {
        p.text = CutToCapacity(std::move(p.text), kPromptCapacity);
        return p;
    }
    p.assignedLook = true;
    std::wstring what;
    switch (slot.type) {
        case ASSIGN_KEY:
            what += texts.Text("KEY_PROMPT_SINGLE");
            what += NameOf(static_cast<KeyCode>(slot.value), texts);
            what += L")";
            break;
        case ASSIGN_MACRO:
            what += texts.Text("KEY_PROMPT_MACRO");
            what += MacroNameOf(data, slot.value);
            what += L")";
            break;
        case ASSIGN_MEDIA:
            what += texts.Text("KEY_PROMPT_MEDIA");
            if (slot.value < static_cast<uint32_t>(MediaCount)) what += NameOf(MediaKeyCode(static_cast<int>(slot.value)), texts);
            what += L")";
            break;
        case ASSIGN_FUNCTION:
            what += texts.Text("KEY_PROMPT_FUNCTION");
            if (slot.value < static_cast<uint32_t>(FunctionCount)) what += texts.Text(FunctionNameKey(static_cast<int>(slot.value)));
            what += L")";
            break;
        default:
            break;
    }
    // A slot type outside the four cases leaves what empty, so the text ends with the
    // KEY_PROMPT_SET text alone. What is appended here before it is moved into assignment below;
    // swapping the order would append an empty string.
    p.text += texts.Text("KEY_PROMPT_SET");
    p.text += what;
    p.assignment = CutToCapacity(std::move(what), kPromptCapacity);
    p.text = CutToCapacity(std::move(p.text), kPromptCapacity);
    return p;
}

}  // namespace kv
