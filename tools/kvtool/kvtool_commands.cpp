/*
 * Dispatches the kvtool command line. RunTool answers --help, -h and --version itself, then looks
 * the first argument up in the ToolCommands table and runs that row's runner with the remaining
 * arguments. File commands run at once. Keyboard commands run only after BindHidService reports
 * Bound, against an ExchangeKeyboard, and the library's End follows when the library provides it.
 * PrintUsage builds the help text from the same table, so a row added there shows in the help
 * without further code.
 */
#include "kvtool_commands.h"

#include <cstring>

#include "device/hid_binding.h"
#include "device/keyboard.h"
#include "device/service_link.h"
#include "kv_version.h"
#include "kvtool_device_commands.h"
#include "kvtool_lighting_commands.h"
#include "kvtool_profile_commands.h"

namespace kv::tool {

const std::vector<ToolCommand>& ToolCommands() {
    // Built once on the first call and returned by reference, so the pointer RunTool keeps into it
    // stays valid. The validate, dump and build rows pass nullptr as runOnKeyboard, which is what
    // makes RunTool skip binding for them.
    static const std::vector<ToolCommand> commands = {
        {"info", "", "firmware version, current profile, macro capacity and offered effects", "kvtool info", &RunInfo},
        {"profile", "[N]", "the keyboard's current on-board profile (1-3); with N, switch to profile N", "kvtool profile 2",
         &RunProfile},
        {"keytable", "P", "profile P's 378-byte key table block in hex (P = 0, 1 or 2)", "kvtool keytable 0", &RunKeyTable},
        {"validate", "FILE", "check a profile data file; a one-line reason when it is not valid", "kvtool validate my-keyboard.kvp",
         nullptr, &RunValidate},
        {"dump", "FILE", "a profile data file as JSON", "kvtool dump my-keyboard.kvp > my-keyboard.json", nullptr, &RunDump},
        {"build", "JSON -o FILE", "a profile data file from dump's JSON", "kvtool build my-keyboard.json -o my-keyboard.kvp",
         nullptr, &RunBuild},
        {"backup", "FILE", "read the keyboard's key tables and macros into a profile data file; FILE.json also holds the "
                           "lighting, per-key colours, colour sets and profile names (a full backup)",
         "kvtool backup everything.json", &RunBackup},
        {"restore", "FILE", "write a profile data file or a JSON backup to the keyboard (a full backup also restores the "
                            "lighting, per-key colours, colour sets and profile names)",
         "kvtool restore everything.json", &RunRestore},
        {"lighting", "WHAT P ...", "show or set profile P's lighting (below)", "kvtool lighting show 0", &RunLighting},
    };
    return commands;
}

// Always returns kExitFailed, so a command can end with "return ReportFailure(...)".
int ReportFailure(const ToolIo& io, const char* what, int result) {
    std::fprintf(io.err, "kvtool: %s (result %d)\n", what, result);
    return kExitFailed;
}

void PrintUsageRow(std::FILE* to, const UsageRow& row) {
    // Two blanks at least before the summary: the manual page's maker splits the columns there.
    std::fprintf(to, "  %-10s %-21s  %s\n", row.name, row.arguments, row.summary);
    // A row with a null example prints only its summary line.
    if (row.example != nullptr) std::fprintf(to, "      e.g. %s\n", row.example);
}

void PrintUsage(std::FILE* to) {
    std::fprintf(to, "usage: kvtool <command> [arguments]\n");
    for (const ToolCommand& c : ToolCommands()) {
        // The one "lighting" row stands for all lighting subcommands: its own summary is never
        // printed, and the 14 lighting rows take its place.
        if (std::strcmp(c.name, "lighting") == 0) {
            for (const UsageRow& row : LightingUsageRows()) PrintUsageRow(to, row);
        } else {
            PrintUsageRow(to, UsageRow{c.name, c.arguments, c.summary, c.example});
        }
    }
    // These two are not table rows because RunTool answers them before it looks at the table.
    PrintUsageRow(to, UsageRow{"--help", "", "this text", "kvtool --help"});
    PrintUsageRow(to, UsageRow{"--version", "", "the version of kvtool", "kvtool --version"});
}

int RunTool(int argc, char** argv, const ToolIo& io) {
    // With no command the usage goes to err with exit 2; when help is asked for, it goes to out
    // with exit 0.
    if (argc < 2) {
        PrintUsage(io.err);
        return kExitUsage;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintUsage(io.out);
        return kExitOk;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::fprintf(io.out, "kvtool %s\n", KV_VERSION);
        return kExitOk;
    }
    const ToolCommand* command = nullptr;
    // There is no break, so the last match wins; the names in the table are distinct, so at most
    // one row matches.
    for (const ToolCommand& c : ToolCommands())
        if (std::strcmp(argv[1], c.name) == 0) command = &c;
    if (command == nullptr) {
        std::fprintf(io.err, "kvtool: unknown command \"%s\"\n", argv[1]);
        PrintUsage(io.err);
        return kExitUsage;
    }
    // Drops the program name and the command name: "kvtool keytable 0" gives args {"0"}.
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command->runOnKeyboard == nullptr) return command->runOnFiles(args, io);
    // Unlike the program, the tool says why the library could not be bound.
    const BindResult bound = BindHidService([&io](const BindResult& r) {
        std::fprintf(io.err, "kvtool: %s\n", DescribeBindResult(r).c_str());
    });
    // Exit 3 keeps a missing or unusable library apart from a command that ran and failed (exit
    // 1).
    if (bound.status != BindStatus::Bound) return kExitNoLibrary;
    ExchangeKeyboard keyboard;
    const int code = command->runOnKeyboard(args, io, keyboard);
    // The library's orderly end: what the keyboard was told is settled before the tool exits (a virtual
    // keyboard keeps its memory in its state file then).
    if (ServiceApi().End != nullptr) (void)ServiceApi().End();
    return code;
}

}  // namespace kv::tool
