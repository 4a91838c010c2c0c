// kvtool's commands that read the keyboard: info and keytable.
#pragma once

#include <string>
#include <vector>

#include "device/keyboard.h"
#include "kvtool_commands.h"

namespace kv::tool {

int RunInfo(const std::vector<std::string>& args, const ToolIo& io, Keyboard& keyboard);
int RunKeyTable(const std::vector<std::string>& args, const ToolIo& io, Keyboard& keyboard);
int RunProfile(const std::vector<std::string>& args, const ToolIo& io, Keyboard& keyboard);

}  // namespace kv::tool
