// kvtool.exe as a user runs it on Windows: it binds Quorvex.dll from its own folder (the virtual keyboard),
// prints the information block, and names the result code when the keyboard is missing.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Folder of the running test program, where kvtool.exe and the Skins folder are looked up. A null
// module handle makes GetModuleFileNameW name this process's own image, and n counts the
// characters written without the terminating null.
fs::path ExecutableFolder() {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    return fs::path(std::wstring(buffer, n)).parent_path();
}

// Result of one run. exitCode starts with all bits set, so a run that never started, or whose code
// was never read, cannot pass for success (0).
struct ToolRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;  // stdout and stderr together
};

class KvtoolOnWindows : public ::testing::Test {
protected:
    // Gives each test its own temporary folder, named by process id and test name. The virtual
    // keyboard's state file and channel are pointed there through environment variables. The child
    // inherits these because CreateProcessW is given a null environment block.
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(temp) / (L"kv_kvtool_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                                 fs::path(info->name()).wstring());
        fs::create_directories(dir_);
        const std::wstring channel = L"kv-kvtool-" + std::to_wstring(GetCurrentProcessId());
        SetEnvironmentVariableW(L"KELVANE_VK_STATE", (dir_ / L"vk.state").c_str());
        SetEnvironmentVariableW(L"KELVANE_VK_CHANNEL", channel.c_str());
    }
    // Removes the keyboard-absent setting that one test makes, so it does not carry into later
    // tests in this process. Errors from remove_all are swallowed, so a file still in use cannot
    // fail the test here.
    void TearDown() override {
        SetEnvironmentVariableW(L"KELVANE_VK_ATTACHED", nullptr);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Runs kvtool.exe in the test folder with both stdout and stderr going to a fresh numbered
    // file (output1.txt, output2.txt, ...). It reads that file back only after the process has
    // ended.
    ToolRun Run(const std::wstring& arguments) {
        ToolRun run;
        const fs::path outputFile = dir_ / (L"output" + std::to_wstring(++runs_) + L".txt");
        // The inheritable handle, together with the TRUE inherit flag passed to CreateProcessW, is
        // what lets the child write to this file.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE out = CreateFileW(outputFile.c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out == INVALID_HANDLE_VALUE) {
            ADD_FAILURE() << "cannot create the output file";
            return run;
        }
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = out;
        si.hStdError = out;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        PROCESS_INFORMATION pi{};
        std::wstring commandLine = L"\"" + (ExecutableFolder() / L"kvtool.exe").wstring() + L"\" " + arguments;
        const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                            nullptr, dir_.c_str(), &si, &pi);
        // The parent's copy is closed at once. The child keeps its own inherited handle, so the
        // file stays open until the child exits.
        CloseHandle(out);
        if (!started) {
            ADD_FAILURE() << "cannot start kvtool.exe: " << GetLastError();
            return run;
        }
        // Waits at most 60 seconds. On a timeout the check fails, but the code still goes on to
        // read whatever exit code and output there are.
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
        GetExitCodeProcess(pi.hProcess, &run.exitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        std::ifstream in(outputFile, std::ios::binary);
        run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The C runtime writes text mode: CR LF line ends.
        std::erase(run.output, '\r');
        return run;
    }

    fs::path dir_;
    int runs_ = 0;
};

TEST_F(KvtoolOnWindows, InfoAndKeyTableFromTheVirtualKeyboard) {
    ToolRun run = Run(L"info");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find("firmware        V0103\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("macro capacity  32640 bytes\n"), std::string::npos) << run.output;

    run = Run(L"keytable 2");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    // Each line ends in a newline, so 24 newline characters means exactly 24 printed lines.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 24) << run.output;
}

// A full backup on Windows: the settings files of the user folder are read and written through the system's
// own INI functions, and a restore brings back the names that were changed after the backup.
TEST_F(KvtoolOnWindows, AFullBackupRestoresTheNamesOfTheSettingsFiles) {
    const fs::path user = dir_ / L"user";
    fs::create_directories(user);
    std::vector<std::wstring> files;
    for (int p = 0; p < 3; ++p) {
        files.push_back((user / (L"UserDengColor_" + std::to_wstring(p) + L".userd")).wstring());
        // All three profile files start as copies of the same skin file. copy_file refuses an
        // existing target, which the per-test folder rules out.
        fs::copy_file(ExecutableFolder() / L"Skins" / L"UserDengColor_3.userd", files.back());
    }
    // Profile 1 gets its own name before the backup, so the JSON can be searched for it.
    ASSERT_TRUE(WritePrivateProfileStringW(L"PROFILE", L"Name", L"Jeux", files[1].c_str()));
    SetEnvironmentVariableW(L"KELVANE_USER_FOLDER", user.c_str());
    ToolRun run = Run(L"backup full.json");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    std::ifstream in(dir_ / L"full.json", std::ios::binary);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(json.find("\"name\": \"Jeux\""), std::string::npos);

    // After the backup, profile 1's name and profile 2's first mode name are changed, so the
    // restore has something to put back.
    ASSERT_TRUE(WritePrivateProfileStringW(L"PROFILE", L"Name", L"Autre", files[1].c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"MODENAME", L"0", L"Changed", files[2].c_str()));
    run = Run(L"restore full.json");
    // Cleared before the asserts below, because a failing ASSERT returns early and would otherwise
    // leave the variable set for other tests.
    SetEnvironmentVariableW(L"KELVANE_USER_FOLDER", nullptr);
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find("the lighting records and per-key colours of 3 profiles written"), std::string::npos) << run.output;
    wchar_t value[64] = {};
    GetPrivateProfileStringW(L"PROFILE", L"Name", L"", value, 64, files[1].c_str());
    EXPECT_EQ(std::wstring(value), L"Jeux");
    GetPrivateProfileStringW(L"MODENAME", L"0", L"", value, 64, files[2].c_str());
    // Profile 2's mode name returns to the value of the copied skin file, which is what the file
    // held when the backup was taken.
    EXPECT_EQ(std::wstring(value), L"Red");
}

TEST_F(KvtoolOnWindows, MissingKeyboardIsNamedWithItsResultCode) {
    // The child inherits this value; TearDown clears it again.
    SetEnvironmentVariableW(L"KELVANE_VK_ATTACHED", L"0");
    const ToolRun run = Run(L"info");
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.output, "kvtool: keyboard not present (result 0)\n");
}

}  // namespace
