/*
 * Tests DeviceWorkers, which turns presence notifications and consumer event codes into keyboard
 * reads, window messages and tray picture changes. A single RecordingHost stands in for both the
 * keyboard and the window. It logs each call under one mutex, so a test can compare the ordered
 * log it collects with Take. The fixture helpers post one notification and then call WaitIdle, so
 * assertions see settled state; the race tests post several notifications without waiting. The
 * default key table is global, so it is reset to the built-in table around every test.
 */
#include "device/device_workers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ui/app_messages.h"
#include "keys/assignment_action_code.h"
#include "ui/tray_picture.h"

namespace kv {
namespace {

// Records what the workers ask of the keyboard and the window, in order.
class RecordingHost : public DeviceEventHost, public Keyboard {
public:
    // Return codes for the next default table read and info read; tests set failure codes here to
    // reach the fallback paths.
    int defaultTableResult = kResultSuccess;
    int infoResult = kResultSuccess;
    // Written at the info capacity offset; the first attach test expects MacroCapacity to be 40 *
    // 128 = 5120 from it.
    uint8_t capacityUnits = 40;
    // Atomic because worker threads poll it through IsWindowInitialised while Sleep, on a worker,
    // or the test thread sets it.
    std::atomic<bool> initialised{true};
    int initialiseAfterSleeps = 0;  // the window becomes initialised after this many sleeps
    // With initialiseAfterSleeps at 3, the third Sleep call sets initialised, so the waiting test
    // expects exactly three sleeps.
    int sleeps = 0;
    std::function<void()> duringRead;    // runs inside each default key table read
    std::function<void()> duringPrompt;  // runs inside each message box (a user who has not clicked yet)

    // Fills entry i with i truncated to a byte, so position 377 holds 377 & 0xFF = 121, which
    // tells the keyboard's table apart from the built-in one; the table is filled even when the
    // returned code reports failure.
    int ReadDefaultKeyTable(uint8_t out[kKeyTableSize]) override {
        Log("read-default");
        if (duringRead) duringRead();
        for (std::size_t i = 0; i < kKeyTableSize; ++i) out[i] = static_cast<uint8_t>(i);
        return defaultTableResult;
    }
    int ReadInfo(uint8_t out[kInfoSize]) override {
        Log("read-info");
        // Only the capacity byte is written; the rest of out stays as the caller left it.
        out[kInfoCapacityOffset] = capacityUnits;
        return infoResult;
    }
    void ClearDeviceProfileCache() override { Log("clear-cache"); }
    // Installs the table as the global current one, so tests read back what the workers kept
    // through CurrentDefaultKeyTable.
    void KeepDefaultKeyTable(const uint8_t table[kKeyTableSize]) override {
        KeyTableBlock block{};
        std::copy(table, table + kKeyTableSize, block.begin());
        SetCurrentDefaultKeyTable(block);
    }
    // The workers use nothing else of the keyboard.
    int SendBegin() override { return Unexpected("begin"); }
    int SendEnd() override { return Unexpected("end"); }
    int WriteMacroArea(const uint8_t*, std::size_t) override { return Unexpected("write-macros"); }
    int WriteKeyTable(const uint8_t*, unsigned) override { return Unexpected("write-keytable"); }
    int ReadMacroArea(uint8_t*, std::size_t) override { return Unexpected("read-macros"); }
    int ReadKeyTable(uint8_t*, unsigned) override { return Unexpected("read-keytable"); }
    int WriteInfo(const uint8_t*) override { return Unexpected("write-info"); }
    int ReadLighting(uint8_t*, int, int) override { return Unexpected("read-lighting"); }
    int WriteLighting(const uint8_t*, int, int) override { return Unexpected("write-lighting"); }
    int WriteKeyColors(int, const uint8_t*, int, int) override { return Unexpected("write-colours"); }
    int EnterBootMode() override { return Unexpected("boot"); }
    // Flips between 0 and 1 and returns the new value, so two toggles from 0 log bank 1 and then
    // bank 0.
    int ToggleGKeyBank() override {
        bank ^= 1;
        Log("indicator bank " + std::to_string(bank));
        return bank;
    }
    int bank = 0;
    // Logs first and then runs duringPrompt, which may block to model a box the user has not
    // closed yet.
    void ShowPrompt(const char* key) override {
        Log(std::string("prompt ") + key);
        if (duringPrompt) duringPrompt();
    }
    void SendProfile() override { Log("MSG_PROFILE"); }
    void SendDetached() override { Log("MSG_DETACHED"); }
    void HideMainWindow() override { Log("hide"); }
    bool IsWindowInitialised() override { return initialised; }
    // Logs only when TrayPictureState::Set reports a change, so repeating the current picture
    // leaves no entry; the lock also guards tray_, which Tray reads from the test thread.
    void SetTrayPicture(int mode, unsigned picture) override {
        std::lock_guard<std::mutex> lock(m_);
        if (tray_.Set(mode, picture)) log_.push_back("tray " + std::to_string(tray_.Current()));
    }
    void PostOpen() override { Log("MSG_OPEN"); }
    void ShowGKeyBank(int bank) override { Log("MSG_BANK " + std::to_string(bank)); }
    void StartLightingReloadTimer() override { Log("reload-timer"); }
    // Does not pause; it only counts, so a wait loop in the workers advances by calls rather than
    // by time.
    void Sleep(unsigned) override {
        if (++sleeps == initialiseAfterSleeps) initialised = true;
    }

    // Moves the log out and clears the moved-from vector, so each call returns only the entries
    // added since the previous Take.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(m_);
        auto out = std::move(log_);
        log_.clear();
        return out;
    }
    // Read under the same lock SetTrayPicture writes with, so polling from the test thread sees a
    // whole update.
    unsigned Tray() {
        std::lock_guard<std::mutex> lock(m_);
        return tray_.Current();
    }

private:
    int Unexpected(const std::string& what) {
        Log("unexpected " + what);
        return kResultNoDevice;
    }
    void Log(std::string s) {
        std::lock_guard<std::mutex> lock(m_);
        log_.push_back(std::move(s));
    }
    std::mutex m_;
    std::vector<std::string> log_;
    TrayPictureState tray_;
};

using Log = std::vector<std::string>;

// The program's pictures, so that the tray log reads as the program shows it.
constexpr TrayPictures kPictures{kIconAttached, kIconNoKeyboard, kIconBusy};

class DeviceWorkersTest : public ::testing::Test {
protected:
    // An earlier test may leave a keyboard table installed globally, and resetting both before and
    // after keeps tests independent.
    void SetUp() override { SetCurrentDefaultKeyTable(BuiltInDefaultKeyTable()); }
    void TearDown() override { SetCurrentDefaultKeyTable(BuiltInDefaultKeyTable()); }
    // Waiting for idle means the log already holds the full handling of this notification when the
    // caller takes it.
    void Attach(uint32_t state) {
        events_.OnPresenceChanged(state);
        events_.WaitIdle();
    }
    void Event(uint16_t code) {
        events_.OnConsumerEvent(code);
        events_.WaitIdle();
    }
    RecordingHost host_;
    // Declared after host_, so it is built after the host and destroyed before it; the same host
    // serves as both keyboard and event host.
    DeviceWorkers events_{host_, host_, kPictures};
};

TEST_F(DeviceWorkersTest, FirstAttachReadsTheKeyboardThenOpensTheWindowOnce) {
    Attach(1);
    // Both reads come before the profile message, the tray turns to the attached picture (141),
    // and the window opens last.
    EXPECT_EQ(host_.Take(), (Log{"read-default", "read-info", "MSG_PROFILE", "tray 141", "MSG_OPEN"}));
    EXPECT_TRUE(events_.IsAttached());
    EXPECT_TRUE(events_.FirstAttachHandled());
    EXPECT_EQ(events_.MacroCapacity(), 40 * 128);
    // 121 at position 377 shows the keyboard's table replaced the built-in one.
    EXPECT_EQ(CurrentDefaultKeyTable()[377], 377 & 0xFF);  // the keyboard's table is the one in use

    // The same state again does nothing at all.
    Attach(1);
    EXPECT_TRUE(host_.Take().empty());
}

TEST_F(DeviceWorkersTest, AttachNotificationsInQuickSuccessionActOnce) {
    // Two attach notifications are posted before any wait, yet only one profile message and one
    // open may result.
    events_.OnPresenceChanged(1);
    events_.OnPresenceChanged(1);
    events_.WaitIdle();
    const Log log = host_.Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "MSG_PROFILE"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "MSG_OPEN"), 1);
}

TEST_F(DeviceWorkersTest, StartSwitchOrAnAbsentFirstStateUsesUpTheOpenOffer) {
    // Marking the first attach handled beforehand keeps the reads and the profile message but
    // drops MSG_OPEN.
    events_.MarkFirstAttachHandled();
    Attach(1);
    EXPECT_EQ(host_.Take(), (Log{"read-default", "read-info", "MSG_PROFILE", "tray 141"}));

    RecordingHost host2;
    DeviceWorkers fresh(host2, host2, kPictures);
    fresh.OnInitialPresence(0);  // the binding found no keyboard: the same state as at start, nothing to do
    fresh.WaitIdle();
    EXPECT_TRUE(host2.Take().empty());
    EXPECT_TRUE(fresh.FirstAttachHandled());  // so a later attach does not open the window
    fresh.OnPresenceChanged(1);
    fresh.WaitIdle();
    EXPECT_EQ(host2.Take(), (Log{"read-default", "read-info", "MSG_PROFILE", "tray 141"}));
}

TEST_F(DeviceWorkersTest, DetachEmptiesTheCacheClosesDialogsAndHides) {
    Attach(1);
    // Discards the attach entries so only the detach handling is compared.
    host_.Take();
    Attach(0);
    // 128 is the no-keyboard picture; the cache is cleared before the window is told.
    EXPECT_EQ(host_.Take(), (Log{"clear-cache", "MSG_DETACHED", "hide", "tray 128"}));
    EXPECT_FALSE(events_.IsAttached());
    // A re-attach reloads but never opens the window again in this run.
    Attach(1);
    EXPECT_EQ(host_.Take(), (Log{"read-default", "read-info", "MSG_PROFILE", "tray 141"}));
}

TEST_F(DeviceWorkersTest, UnreadableKeyboardKeepsPreviousDataAndGoesOn) {
    // The two reads fail with different codes, and neither failure stops the attach.
    host_.defaultTableResult = kResultNoAnswer;
    host_.infoResult = kResultStatusFE;
    Attach(1);
    Log log = host_.Take();
    // The message box has a thread of its own: the attach handling does not wait for it.
    const auto prompt = std::find(log.begin(), log.end(), "prompt MAIN_DEFAULT_MATRIX_PROMPT");
    // Asserted before erasing, because erasing end() is undefined; removing the prompt entry lets
    // the remaining order be checked wherever the prompt thread logged it.
    ASSERT_NE(prompt, log.end());
    log.erase(prompt);
    EXPECT_EQ(log, (Log{"read-default", "read-info", "MSG_PROFILE", "tray 141", "MSG_OPEN"}));
    // A failed info read leaves the capacity at 0.
    EXPECT_EQ(events_.MacroCapacity(), 0);
    // Never read: the built-in table stands in, never a table of zeros that would tie every position to no key.
    EXPECT_EQ(CurrentDefaultKeyTable(), BuiltInDefaultKeyTable());
}

TEST_F(DeviceWorkersTest, OnlyASuccessfulReadReplacesTheDefaultKeyTable) {
    Attach(1);
    const KeyTableBlock read = CurrentDefaultKeyTable();
    EXPECT_EQ(read[377], 377 & 0xFF);
    Attach(0);
    // The second attach reads with a failing code, while the mock still fills the same bytes.
    host_.defaultTableResult = kResultNoAnswer;
    Attach(1);
    EXPECT_EQ(CurrentDefaultKeyTable(), read);  // the failed read left the keyboard's table in place
}

// The keyboard comes and goes faster than its attach handling runs: whatever the order of the threads, the
// program ends in the state of the last notification (picture, attach state, last window message).
TEST_F(DeviceWorkersTest, RandomInterleavingsEndInTheStateOfTheLastNotification) {
    // The fixed seed repeats the same notification pattern in every run, though thread timing
    // still varies.
    std::mt19937 random(20261210);
    host_.duringRead = [&] {
        // Each thread seeds its own generator from its id, so read delays of up to 400
        // microseconds differ between threads without shared state.
        thread_local std::mt19937 r(std::hash<std::thread::id>()(std::this_thread::get_id()));
        std::this_thread::sleep_for(std::chrono::microseconds(r() % 400));
    };
    for (int round = 0; round < 60; ++round) {
        // Between 1 and 8 notifications per round, each 0 or 1, with last keeping the final one.
        const int count = 1 + static_cast<int>(random() % 8);
        uint32_t last = 0;
        for (int i = 0; i < count; ++i) {
            last = random() % 2;
            events_.OnPresenceChanged(last);
            // The optional pause lets some notifications be handled before the next arrives, while
            // others pile up.
            if (random() % 2) std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
        }
        events_.WaitIdle();
        ASSERT_EQ(events_.IsAttached(), last != 0) << "round " << round;
        ASSERT_EQ(host_.Tray(), last != 0 ? kIconAttached : kIconNoKeyboard) << "round " << round;
        const Log log = host_.Take();
        // Searches from the end for the last profile or detach message; a round may log neither,
        // so the check runs only when one is found.
        const auto message = std::find_if(log.rbegin(), log.rend(), [](const std::string& e) {
            return e == "MSG_PROFILE" || e == "MSG_DETACHED";
        });
        if (message != log.rend()) {
            EXPECT_EQ(*message, last != 0 ? "MSG_PROFILE" : "MSG_DETACHED") << "round " << round;
        }
    }
}

TEST_F(DeviceWorkersTest, ADetachNeverWaitsForTheUnreadableTablePrompt) {
    std::mutex m;
    std::condition_variable cv;
    bool clicked = false;
    host_.defaultTableResult = kResultNoAnswer;
    // Blocks every prompt until clicked is set, so the box stays open for the whole loop.
    host_.duringPrompt = [&] {  // the user has not clicked OK yet
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return clicked; });
    };
    // Polls up to 500 times at 10 ms (about five seconds) until both the attach state and the tray
    // picture match; false on timeout.
    auto settled = [&](bool attached) {
        for (int i = 0; i < 500; ++i) {
            if (events_.IsAttached() == attached && host_.Tray() == (attached ? kIconAttached : kIconNoKeyboard))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    std::mt19937 random(7);
    // If even the initial detached state does not settle, the rounds are skipped.
    bool reached = settled(false);
    for (int round = 0; round < 20 && reached; ++round) {
        const int count = 1 + static_cast<int>(random() % 6);
        uint32_t last = 0;
        // All notifications of a round go out without waiting; only the last value must be
        // reached.
        for (int i = 0; i < count; ++i) events_.OnPresenceChanged(last = random() % 2);
        reached = settled(last != 0);
        EXPECT_TRUE(reached) << "round " << round << ": the state waited for the open message box";
    }
    {
        // Set under the lock the prompt waits with, so its predicate sees the change; notify_all
        // then releases every blocked prompt.
        std::lock_guard<std::mutex> lock(m);
        clicked = true;
    }
    cv.notify_all();
    events_.WaitIdle();
    const Log log = host_.Take();
    // Repeated attaches with a failing read still produced a single prompt.
    EXPECT_EQ(std::count(log.begin(), log.end(), "prompt MAIN_DEFAULT_MATRIX_PROMPT"), 1);  // one box at a time
}

TEST_F(DeviceWorkersTest, ANotificationBeforeTheCountIsHandledIsNewerThanTheCount) {
    // The binding read the count (attached), then the keyboard was pulled out before the count reached the
    // workers: the program must end detached.
    events_.OnPresenceChanged(1);
    events_.OnPresenceChanged(0);
    events_.OnInitialPresence(1);
    events_.WaitIdle();
    EXPECT_FALSE(events_.IsAttached());
    EXPECT_EQ(host_.Tray(), kIconNoKeyboard);
}

TEST_F(DeviceWorkersTest, AttachWorkerWaitsForTheWindow) {
    // The window stays uninitialised until the third Sleep, so the attach handling has to wait
    // that long.
    host_.initialised = false;
    host_.initialiseAfterSleeps = 3;
    Attach(1);
    EXPECT_EQ(host_.sleeps, 3);
    EXPECT_EQ(host_.Tray(), kIconAttached);
}

TEST_F(DeviceWorkersTest, BankSwitchWritesTheIndicatorThenTellsTheWindow) {
    Event(kEventBankSwitch);
    Event(kEventBankSwitch);
    EXPECT_EQ(host_.Take(), (Log{"indicator bank 1", "MSG_BANK 1", "indicator bank 0", "MSG_BANK 0"}));
}

TEST_F(DeviceWorkersTest, OtherEventCodesChangeNothing) {
    // None of these codes leaves a log entry; the lighting code only starts the reload timer.
    for (uint16_t code : {0x1801, 0x1802, 0x1803, 0x1804, 0x0000, 0x02FE, 0xFFFF}) Event(code);
    EXPECT_TRUE(host_.Take().empty());
    Event(kEventLightingChanged);
    EXPECT_EQ(host_.Take(), (Log{"reload-timer"}));
}

TEST_F(DeviceWorkersTest, BusyPictureReturnsToTheAttachPicture) {
    struct Step {
        std::function<void()> act;
        unsigned tray;
    };
    // Each factory captures its argument by value, so every step keeps its own state or code.
    auto attach = [this](uint32_t s) { return [this, s] { Attach(s); }; };
    auto code = [this](uint16_t c) { return [this, c] { Event(c); }; };
    // The busy picture shows over either state, busy end restores the picture for the current
    // attach state, and a detach during busy ends on the no-keyboard picture.
    const Step steps[] = {
        {code(kEventBusyBegin), kIconBusy},   {code(kEventBusyEnd), kIconNoKeyboard},
        {attach(1), kIconAttached},           {code(kEventBusyBegin), kIconBusy},
        {code(kEventBusyEnd), kIconAttached}, {code(kEventBusyBegin), kIconBusy},
        {attach(0), kIconNoKeyboard},         {code(kEventBusyEnd), kIconNoKeyboard},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        steps[i].act();
        EXPECT_EQ(host_.Tray(), steps[i].tray) << "step " << i;
    }
}

// Set returns true only when the shown picture changes: the initial state already shows no
// keyboard, a repeated Set(1, 0) reports nothing, and after the last Set(0, 0) Current is the
// attached picture set earlier.
TEST(TrayPicture, ChangesOnlyWhenThePictureDiffers) {
    TrayPictureState t;
    EXPECT_FALSE(t.Set(0, kIconNoKeyboard));
    EXPECT_TRUE(t.Set(0, kIconAttached));
    EXPECT_TRUE(t.Set(1, 0));
    EXPECT_FALSE(t.Set(1, 0));
    EXPECT_TRUE(t.Set(0, 0));
    EXPECT_EQ(t.Current(), kIconAttached);
}

}  // namespace
}  // namespace kv
