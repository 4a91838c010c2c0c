/*
 * Runs kvtool's profile commands: validate, dump and build only read and write files, while backup
 * and restore move profile data between a file and the keyboard. Every command returns kExitOk,
 * kExitUsage or kExitFailed, or whatever ReportFailure gives for a failed keyboard result. Backup
 * reads the key tables and macros into a ProfileContent. It writes them either as a binary profile
 * file or, for a JSON path, as a full backup that also holds the lighting records and the user
 * folder's settings. Restore works in a fixed order: key tables and macros to the keyboard, then
 * settings to the folder, then lighting to the keyboard.
 */
#include "kvtool_profile_commands.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "device/checked_data_link.h"
#include "device/commands.h"
#include "device/result_text.h"
#include "keys/assignment_action_code.h"
#include "kvtool_user_folder.h"
#include "lighting/full_backup.h"
#include "lighting/lighting_backup_io.h"
#include "macros/profile_write.h"
#include "profiles/profile_exchange.h"
#include "profiles/profile_file.h"
#include "profiles/profile_json.h"
#include "profiles/profile_read_keyboard.h"
#include "profiles/settings_store.h"

namespace kv::tool {

namespace {

// Names of macros that come from the keyboard without one: "Macro 1", "Macro 2", ...
constexpr char16_t kMacroNamePrefix[] = u"Macro ";

// True only for exactly one argument; with none or with two or more it prints the command's usage
// line, and the caller then returns kExitUsage.
bool OneFile(const std::vector<std::string>& args, const ToolIo& io, const char* command) {
    if (args.size() == 1) return true;
    std::fprintf(io.err, "kvtool: %s takes one FILE\n", command);
    return false;
}

// The keyboard's default key table, or the built-in one when it cannot be read.
KeyTableBlock KeyboardDefaults(Keyboard& keyboard, const ToolIo& io) {
    KeyTableBlock defaults{};
    // Any result other than kResultSuccess falls back to the built-in table and prints a warning,
    // so backup and restore go on instead of failing.
    const int r = keyboard.ReadDefaultKeyTable(defaults.data());
    if (r == kResultSuccess) return defaults;
    std::fprintf(io.err, "kvtool: the keyboard's default key table could not be read (%s); using the built-in one\n",
                 DescribeResult(r));
    return BuiltInDefaultKeyTable();
}

}  // namespace

int RunValidate(const std::vector<std::string>& args, const ToolIo& io) {
    if (!OneFile(args, io, "validate")) return kExitUsage;
    // Checks the file without parsing it into content and prints the validator's reason on any
    // failure.
    const ValidateResult r = ValidateProfileFile(args[0]);
    if (r.code == kValidateOk) return kExitOk;
    std::fprintf(io.err, "kvtool: %s: %s\n", args[0].c_str(), r.reason.c_str());
    return kExitFailed;
}

int RunDump(const std::vector<std::string>& args, const ToolIo& io) {
    if (!OneFile(args, io, "dump")) return kExitUsage;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(args[0], bytes)) {
        std::fprintf(io.err, "kvtool: %s: the file cannot be read\n", args[0].c_str());
        return kExitFailed;
    }
    // Validation runs before parsing so that a malformed file is reported with the validator's
    // reason text.
    const ValidateResult v = ValidateProfileBytes(bytes);
    if (v.code != kValidateOk) {
        std::fprintf(io.err, "kvtool: %s: %s\n", args[0].c_str(), v.reason.c_str());
        return kExitFailed;
    }
    ProfileContent content;
    std::string why;
    if (!ParseProfileBytes(bytes, content, &why)) {
        std::fprintf(io.err, "kvtool: %s: %s\n", args[0].c_str(), why.c_str());
        return kExitFailed;
    }
    // Serialising the parsed content again and comparing it byte for byte shows whether the file
    // matches this program's own layout; a mismatch is only a note and the dump still succeeds.
    if (SerializeProfile(content) != bytes)
        std::fprintf(io.err, "kvtool: note: %s is not laid out as this program writes files (header fields, string "
                             "placement or extra bytes); build writes the same data in its own layout\n",
                     args[0].c_str());
    // Two-space indent; the replace handler puts a replacement character for invalid UTF-8 in
    // strings, so dump does not throw on them.
    const std::string text = ProfileToJson(content).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fprintf(io.out, "%s\n", text.c_str());
    return kExitOk;
}

int RunBuild(const std::vector<std::string>& args, const ToolIo& io) {
    // The only accepted form is three arguments with "-o" in the middle, e.g. "build in.json -o
    // out.dat".
    if (args.size() != 3 || args[1] != "-o") {
        std::fprintf(io.err, "kvtool: build takes JSON -o FILE\n");
        return kExitUsage;
    }
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::fprintf(io.err, "kvtool: %s: the file cannot be read\n", args[0].c_str());
        return kExitFailed;
    }
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        std::fprintf(io.err, "kvtool: %s: %s\n", args[0].c_str(), e.what());
        return kExitFailed;
    }
    ProfileContent content;
    std::string error;
    if (!ProfileFromJson(json, content, error)) {
        std::fprintf(io.err, "kvtool: %s: %s\n", args[0].c_str(), error.c_str());
        return kExitFailed;
    }
    // Nothing is written unless the JSON converted fully.
    if (!WriteFileReplacing(args[2], SerializeProfile(content))) {
        std::fprintf(io.err, "kvtool: %s: the file cannot be written\n", args[2].c_str());
        return kExitFailed;
    }
    return kExitOk;
}

int RunBackup(const std::vector<std::string>& args, const ToolIo& io, Keyboard& keyboard) {
    if (!OneFile(args, io, "backup")) return kExitUsage;
    // The output path's kind picks the format: JSON gets a full backup with lighting and settings,
    // and any other kind gets the binary profile file.
    const bool full = ProfileFileKindOf(args[0]) == ProfileFileKind::Json;
    const std::filesystem::path folder = full ? ToolUserFolder() : std::filesystem::path();
    // The folder is checked before the keyboard is touched, so a missing folder costs no device
    // reads.
    if (full && folder.empty()) {
        std::fprintf(io.err, "kvtool: no user folder for the colour sets and names; set KELVANE_USER_FOLDER\n");
        return kExitUsage;
    }
    const KeyTableBlock defaults = KeyboardDefaults(keyboard, io);
    ProfileContent content;
    // Macros that come from the keyboard without a name are given "Macro 1", "Macro 2" and so on.
    const int r = ReadKeyboardIntoContent(keyboard, defaults, kMacroNamePrefix, content);
    if (r != kResultSuccess) return ReportFailure(io, "reading the keyboard failed", r);
    // Stays value-initialised and unused for a binary backup.
    LightingBackup lighting{};
    if (full) {
        const int l = TakeLightingBackup(keyboard, PlatformSettingsStore(), folder, lighting);
        if (l != kResultSuccess) return ReportFailure(io, "reading the lighting records failed", l);
    }
    bool written;
    if (full) {
        const std::string text = FullBackupJsonText(content, lighting) + "\n";
        // The JSON text, with a trailing newline, is written as raw bytes.
        written = WriteFileReplacing(args[0], std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    } else {
        written = WriteFileReplacing(args[0], SerializeProfile(content));
    }
    if (!written) {
        std::fprintf(io.err, "kvtool: %s: the file cannot be written\n", args[0].c_str());
        return kExitFailed;
    }
    std::fprintf(io.out, "%zu macros and the key tables of 3 profiles written to %s\n", content.macros.size(), args[0].c_str());
    if (full)
        std::fprintf(io.out, "the lighting, per-key colours, colour sets and names of 3 profiles (from %s) written too\n",
                     folder.string().c_str());
    return kExitOk;
}

int RunRestore(const std::vector<std::string>& args, const ToolIo& io, Keyboard& keyboard) {
    if (!OneFile(args, io, "restore")) return kExitUsage;
    // The whole file is checked, its lighting part too, before anything reaches the keyboard.
    FullBackup backup;
    const ValidateResult v = ReadFullBackup(args[0], backup);
    if (v.code != kValidateOk) {
        std::fprintf(io.err, "kvtool: %s: %s\n", args[0].c_str(), v.reason.c_str());
        return kExitFailed;
    }
    // The lighting part of a backup is optional, and the user folder is needed only when it is
    // present.
    const std::filesystem::path folder = backup.lighting ? ToolUserFolder() : std::filesystem::path();
    if (backup.lighting && folder.empty()) {
        std::fprintf(io.err, "kvtool: no user folder for the colour sets and names; set KELVANE_USER_FOLDER\n");
        return kExitUsage;
    }
    ProfileData data;
    data.content = std::move(backup.content);
    uint8_t info[kInfoSize] = {};
    const int r = keyboard.ReadInfo(info);
    if (r != kResultSuccess) return ReportFailure(io, "reading the information block failed", r);
    // The macro area's size comes from one byte of the information block in units of 128: a byte
    // of 16 gives 2048 bytes.
    const std::size_t capacity = info[kInfoCapacityOffset] * std::size_t{128};
    const KeyTableBlock defaults = KeyboardDefaults(keyboard, io);
    ProfileDataSnapshot snapshot;
    // Wraps the keyboard so that every write's result is kept; they are checked after the write
    // through AllSucceeded and FirstFailure.
    CheckedDataLink checked(keyboard);
    const ProfileWriteOutcome out = CreateSnapshotAndWrite(data, snapshot, checked, capacity, defaults, std::nullopt);
    // When nothing was written, only the too-long-macros key gets its own message; any other case
    // is reported as out of memory.
    if (!out.written) {
        if (out.messageKey != nullptr && std::strcmp(out.messageKey, kMessageMacroTooLong) == 0) {
            std::fprintf(io.err, "kvtool: %s: the macros do not fit the keyboard's %zu-byte macro area even without their names; nothing was written\n",
                         kMessageMacroTooLong, capacity);
        } else {
            std::fprintf(io.err, "kvtool: out of memory; nothing was written\n");
        }
        return kExitFailed;
    }
    // The data was written without the macro names; this is a warning only and the restore goes
    // on.
    if (out.messageKey != nullptr && std::strcmp(out.messageKey, kMessageProfileSpaceTight) == 0)
        std::fprintf(io.err, "kvtool: %s: the macro names did not fit the keyboard's %zu-byte macro area and were left out\n",
                     kMessageProfileSpaceTight, capacity);
    // A write can be marked as done while single link writes still failed; the first failing
    // result is reported.
    if (!checked.AllSucceeded()) return ReportFailure(io, "writing the key tables and macros failed", checked.FirstFailure());
    std::fprintf(io.out, "%zu-byte macro area (%zu macros) and the key tables of 3 profiles written\n", out.areaLength,
                 data.content.macros.size());
    // A backup without lighting is complete once the key tables and macros are on the keyboard.
    if (!backup.lighting) return kExitOk;
    std::error_code ec;
    // The error_code overload does not throw; its error is not checked here.
    std::filesystem::create_directories(folder, ec);
    // Settings go to the folder before lighting goes to the keyboard, so if they fail the
    // keyboard's lighting is left as it was.
    if (!RestoreSettingsBackup(PlatformSettingsStore(), folder, *backup.lighting)) {
        std::fprintf(io.err, "kvtool: %s: the colour sets and names could not be written\n", folder.string().c_str());
        return kExitFailed;
    }
    std::fprintf(io.out, "the colour sets and names of 3 profiles written to %s\n", folder.string().c_str());
    const int lit = RestoreLightingToKeyboard(keyboard, *backup.lighting);
    if (lit != kResultSuccess) return ReportFailure(io, "writing the lighting and per-key colours failed", lit);
    std::fprintf(io.out, "the lighting records and per-key colours of 3 profiles written\n");
    return kExitOk;
}

}  // namespace kv::tool
