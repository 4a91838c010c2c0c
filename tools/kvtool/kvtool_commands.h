// kvtool's commands: one row per command, run after the HID service library is bound. Each returns the
// process exit code and writes its one-line failure message itself.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "device/keyboard.h"

namespace kv::tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the keyboard or a command failed
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNoLibrary = 3;

struct ToolIo {
    std::FILE* out;
    std::FILE* err;
};

// One line of the usage text (and of the manual page made from it), with an example under it.
struct UsageRow {
    const char* name;
    const char* arguments;
    const char* summary;
    const char* example;
};
// "  name  arguments  summary" and "      e.g. example" on the next line.
void PrintUsageRow(std::FILE* to, const UsageRow& row);

struct ToolCommand {
    const char* name;
    const char* arguments;  // as shown in the usage text
    const char* summary;
    const char* example;
    // One of the two is set: a command on the keyboard, run after binding; or one on files alone, which
    // needs no HID service library.
    int (*runOnKeyboard)(const std::vector<std::string>& args, const ToolIo& io, Keyboard& keyboard) = nullptr;
    int (*runOnFiles)(const std::vector<std::string>& args, const ToolIo& io) = nullptr;
};

[[nodiscard]] const std::vector<ToolCommand>& ToolCommands();

// "kvtool: <what> (result N)" on err; returns kExitFailed.
int ReportFailure(const ToolIo& io, const char* what, int result);
// Every command with an example; the lighting commands one by one.
void PrintUsage(std::FILE* to);

// The whole program: arguments, binding, dispatch.
[[nodiscard]] int RunTool(int argc, char** argv, const ToolIo& io);

}  // namespace kv::tool
