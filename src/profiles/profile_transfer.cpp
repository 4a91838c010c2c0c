/*
 * Imports a profile file into the working data and writes it to the keyboard, or refreshes the
 * working data by reading the keyboard. Both take data.lock only to assign content and flags, so
 * the file reads, saves and keyboard transfers run without holding it.
 */
#include "profiles/profile_transfer.h"

#include "device/commands.h"
#include "device/checked_data_link.h"
#include "profiles/profile_exchange.h"
#include "data/profile_file_format.h"
#include "profiles/profile_read_keyboard.h"

namespace kv {

ImportOutcome ImportProfileFile(const std::filesystem::path& path, const std::filesystem::path& workingFile,
                                ProfileData& data, ProfileDataSnapshot& snapshot, KeyboardDataLink& link,
                                std::optional<std::size_t> capacity, const KeyTableBlock& defaults) {
    ImportOutcome out;
    ProfileContent content;
    out.validation = ReadProfileForImport(path, content);
    if (out.validation.code != kValidateOk) {
        // A format error is shown first with the import failure second; any other validation
        // failure shows only the import failure.
        out.firstMessage = out.validation.showFormatError ? kMessageProfileFormatError : kMessageImportFailed;
        out.secondMessage = out.validation.showFormatError ? kMessageImportFailed : nullptr;
        return out;
    }
    {
        std::lock_guard<std::mutex> hold(data.lock);
        data.content = std::move(content);
    }
    // Imported is set before the save and the keyboard write, so it stays true even when either of
    // them fails.
    out.imported = true;
    (void)SaveProfileFile(workingFile, data);
    // Without a known capacity the outcome carries imported true, applied false and no message.
    if (!capacity) return out;
    CheckedDataLink checked(link);
    out.write = CreateSnapshotAndWrite(data, snapshot, checked, *capacity, defaults, std::nullopt);
    // A write can report written while one of its reports failed; applied needs both.
    out.applied = out.write.written && checked.AllSucceeded();
    out.firstMessage = out.write.messageKey;
    return out;
}

int RefreshFromKeyboard(KeyboardDataLink& link, const KeyTableBlock& defaults, std::u16string_view namePrefix,
                        const std::filesystem::path& workingFile, ProfileData& data) {
    ProfileContent read;
    const KeyboardRead r = ReadKeyboardParts(link, defaults, namePrefix, read);
    if (r.result == kResultSuccess) {
        // The read goes through the working file so the working data is what a later load from
        // that file would give.
        const bool loaded = WriteFileReplacing(workingFile, SerializeProfile(read)) &&
                            LoadProfileFile(workingFile, data) == LoadResult::Loaded;
        std::lock_guard<std::mutex> hold(data.lock);
        // When the file was not written or did not reload, the content read from the keyboard is
        // taken directly.
        if (!loaded) data.content = std::move(read);
        data.fromKeyboard = true;
        // After a full read the saved read base is cleared.
        data.readBase = ProfileContent{};
        return r.result;
    }
    std::lock_guard<std::mutex> hold(data.lock);
    // On a failed read, key tables that were read are kept; when none were read, the content is
    // emptied.
    data.content = r.keyTablesRead ? std::move(read) : ProfileContent{};
    data.fromKeyboard = false;
    // readBase keeps a copy of what this failed read left in the working data.
    data.readBase = data.content;
    return r.result;
}

}  // namespace kv
