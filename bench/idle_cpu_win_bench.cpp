// CPU time Kelvane.exe uses while it sits in the notification area (window hidden) and while its window is
// shown, with the virtual keyboard attached and nothing happening: goal at most 0.1 % of one core hidden and
// 0.5 % shown. Runs the real program under Wine; the figures come from the program's own process times and,
// under Wine, also from the Linux process that runs it (/proc/<pid>/stat), which counts everything the
// process does. With "rules", automatic profiles are on with rules present, so the program watches which
// program is in front (under Wine by looking at it, once a second once settled: Wine sends no foreground events).
// Usage: idle_cpu_win_bench [seconds per phase, default 60] [rules]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "ui/app_messages.h"
#include "app_session_win.h"
#include "ui/resource_ids.h"

namespace {

using namespace std::chrono_literals;

double FileTimeSeconds(const FILETIME& t) {
    return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7;
}

// User plus kernel time as the program's process reports it.
double ProcessCpuSeconds(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return -1;
    return FileTimeSeconds(kernel) + FileTimeSeconds(user);
}

// Under Wine: the Linux process running this folder's Kelvane.exe with "/Start" (the one just started; the
// newest when several are running).
int FindUnixPid(const std::wstring& binFolder) {
    const std::string exe(binFolder.begin(), binFolder.end());
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA("Z:\\proc\\*", &fd);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int found = 0;
    do {
        const int pid = std::atoi(fd.cFileName);
        if (pid <= found) continue;
        std::ifstream cmd(std::string("Z:\\proc\\") + fd.cFileName + "\\cmdline", std::ios::binary);
        const std::string cmdline((std::istreambuf_iterator<char>(cmd)), std::istreambuf_iterator<char>());
        const auto at = cmdline.find("Kelvane.exe");
        if (at == std::string::npos || cmdline.find("/Start") == std::string::npos) continue;
        std::string path = cmdline.substr(0, at);
        for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string folder = exe;
        for (char& c : folder) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (path.size() >= 2 && folder.size() >= 2 && path.substr(2).find(folder.substr(2)) != std::string::npos)
            found = pid;
    } while (FindNextFileA(find, &fd));
    FindClose(find);
    return found;
}

// utime + stime of /proc/<pid>/stat in seconds (100 ticks a second), -1 when unreadable.
double UnixCpuSeconds(int pid) {
    if (pid <= 0) return -1;
    std::ifstream stat("Z:\\proc\\" + std::to_string(pid) + "\\stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    long long utime = 0, stime = 0;
    for (int i = 3; fields >> f; ++i) {
        if (i == 14) utime = std::atoll(f.c_str());
        if (i == 15) {
            stime = std::atoll(f.c_str());
            break;
        }
    }
    return static_cast<double>(utime + stime) / 100.0;
}

const char* g_suffix = "";  // "_rules" when automatic profiles are on

void Measure(const char* phase, HANDLE process, int unixPid, int seconds) {
    const double win0 = ProcessCpuSeconds(process), unix0 = UnixCpuSeconds(unixPid);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double win1 = ProcessCpuSeconds(process), unix1 = UnixCpuSeconds(unixPid);
    std::printf("%-7s %5.1f s  process times: %7.3f s CPU = %6.3f %% of one core", phase, wall, win1 - win0,
                100.0 * (win1 - win0) / wall);
    double percent = 100.0 * (win1 - win0) / wall;
    if (unix0 >= 0 && unix1 >= 0) {
        std::printf("   Linux process: %6.2f s CPU = %6.3f %% of one core", unix1 - unix0, 100.0 * (unix1 - unix0) / wall);
        percent = std::max(percent, 100.0 * (unix1 - unix0) / wall);  // the Linux process counts everything
    }
    std::printf("\n");
    // For scripts that collect figures: "figure <name> <value>", the larger of the two measures.
    std::printf("figure %s%s_percent %.4f\n", phase, g_suffix, percent);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const bool rules = argc > 2 && std::string(argv[2]) == "rules";
    if (rules) g_suffix = "_rules";
    kvtest::AppSession s("idle-bench");
    if (rules) {
        // The user folder holds the rules before the program starts (it is seeded only when missing).
        const std::wstring folder = s.UserFolderRoot() + L"\\Halvorn";
        CreateDirectoryW(folder.c_str(), nullptr);
        const std::wstring text = L"\xFEFF[Settings]\r\nEnabled=1\r\nDefault=0\r\n[Rules]\r\ngame.exe=2\r\n";
        HANDLE f = CreateFileW((folder + L"\\AutoProfiles.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done = 0;
        if (f != INVALID_HANDLE_VALUE) {
            WriteFile(f, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &done, nullptr);
            CloseHandle(f);
        }
    }
    const kvtest::Launched p = s.Launch(L"/Start");  // a logon start: hidden, in the notification area
    if (p.process == nullptr || !kvtest::WaitFor([&] { return s.TrayPicture() == kv::kIconAttached; }, 30s)) {
        std::fprintf(stderr, "idle_cpu_win_bench: the program did not start with the keyboard attached\n");
        return 1;
    }
    std::this_thread::sleep_for(3s);  // start-up work settles
    const int unixPid = FindUnixPid(kvtest::BinFolder());
    std::printf("Kelvane.exe idle with the virtual keyboard attached%s (Linux pid %d)\n",
                rules ? ", automatic profiles on with a rule" : "", unixPid);
    Measure("hidden", p.process, unixPid, seconds);

    PostMessageW(s.MainWindow(), WM_COMMAND, MAKEWPARAM(ID_TRAY_OPEN, 0), 0);
    if (!kvtest::WaitFor([&] { return s.MainVisible(); }, 10s)) {
        std::fprintf(stderr, "idle_cpu_win_bench: the window did not open\n");
        return 1;
    }
    std::this_thread::sleep_for(3s);  // first paint
    Measure("shown", p.process, unixPid, seconds);
    return 0;
}
