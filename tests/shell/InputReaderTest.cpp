/*
 * Tests how InputReader turns SDL events into InputSnapshot values, and how InputSnapshot guards
 * its key and button indices. Each fixture test pushes synthetic events onto SDL's queue and reads
 * them back through reader.capture(), which returns the snapshot for one frame. SDL's event queue
 * needs the video subsystem started by the shared ShellEnvironment. The table-driven suite checks
 * the static SDL-to-key-code mapping without touching the queue.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ShellEnvironment.h"
#include "app/shell/InputKey.h"
#include "app/shell/InputReader.h"

namespace {

// One row of the mapping table: a readable name that also becomes the test's name, the SDL
// scancode, and the key code that keyCodeOf must return for it.
struct KeyNameCase {
    const char* name;
    SDL_Scancode sdl;
    int key;
};

// The keys the listeners use, by name, with their scan codes.
const KeyNameCase KEY_NAME_CASES[] = {
    {"Escape", SDL_SCANCODE_ESCAPE, 1},
    {"One", SDL_SCANCODE_1, 2},
    {"Two", SDL_SCANCODE_2, 3},
    {"W", SDL_SCANCODE_W, 17},
    {"R", SDL_SCANCODE_R, 19},
    {"T", SDL_SCANCODE_T, 20},
    {"P", SDL_SCANCODE_P, 25},
    {"A", SDL_SCANCODE_A, 30},
    {"S", SDL_SCANCODE_S, 31},
    {"D", SDL_SCANCODE_D, 32},
    {"F", SDL_SCANCODE_F, 33},
    {"K", SDL_SCANCODE_K, 37},
    {"M", SDL_SCANCODE_M, 50},
    {"PrintScreen", SDL_SCANCODE_PRINTSCREEN, 183},
    {"Up", SDL_SCANCODE_UP, 200},
    {"PageUp", SDL_SCANCODE_PAGEUP, 201},
    {"Left", SDL_SCANCODE_LEFT, 203},
    {"Right", SDL_SCANCODE_RIGHT, 205},
    {"Down", SDL_SCANCODE_DOWN, 208},
    {"PageDown", SDL_SCANCODE_PAGEDOWN, 209},
    {"F13_has_no_name", SDL_SCANCODE_F13, KC_UNASSIGNED},
};

// GoogleTest finds this PrintTo by argument lookup and uses it in failure messages, so a failing
// row shows its name instead of a dump of the struct's bytes.
void PrintTo(const KeyNameCase& keyCase, std::ostream* out) {
    *out << keyCase.name;
}

class KeyNameTest : public ::testing::TestWithParam<KeyNameCase> {};

// keyCodeOf is static, so these rows need no reader, no window and no events.
TEST_P(KeyNameTest, MapsTheSdlKeyToItsScanCode) {
    EXPECT_EQ(GetParam().key, InputReader::keyCodeOf(GetParam().sdl));
}

// The lambda names each instance after its row, e.g.
// Keys/KeyNameTest.MapsTheSdlKeyToItsScanCode/Escape. GoogleTest wants such names unique and made
// of letters, digits and underscores only, which is why the last row is spelled F13_has_no_name.
INSTANTIATE_TEST_SUITE_P(Keys, KeyNameTest, ::testing::ValuesIn(KEY_NAME_CASES),
                         [](const ::testing::TestParamInfo<KeyNameCase>& info) {
                             return std::string(info.param.name);
                         });

// Builds a bare keyboard event with the state matching its type. The ASSERT inside a void helper
// ends only the helper, so the calling test runs on after a failed push.
void pushKey(Uint32 type, SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = scancode;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(1, SDL_PushEvent(&event));
}

class InputReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(ShellEnvironment::app(), nullptr);  // SDL's video is running
        reader.capture();                             // drop what came before
    }
    InputReader reader;
};

// Both the press and the release are queued before a single capture. The key must still read as
// down in that capture and as up in the next one, so a tap shorter than one frame reaches the
// listeners.
TEST_F(InputReaderTest, TapBetweenTwoCapturesIsNotLost) {
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_F);
    pushKey(SDL_KEYUP, SDL_SCANCODE_F);
    EXPECT_TRUE(reader.capture().isKeyDown(KC_F));
    EXPECT_FALSE(reader.capture().isKeyDown(KC_F));
}

// F13 expects KC_UNASSIGNED in the table above, and the capture must leave every key up rather
// than set some slot for it.
TEST_F(InputReaderTest, KeyWithoutNameSetsNoKey) {
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_F13);
    EXPECT_FALSE(reader.capture().anyKeyDown());
}

// Two motion events in one capture add up: x is 3 + 4 = 7 and y is -2 + 5 = 3. The following
// capture, with no new events, starts again from zero.
TEST_F(InputReaderTest, MouseMotionIsSummedPerCapture) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = 3;
    event.motion.yrel = -2;
    ASSERT_EQ(1, SDL_PushEvent(&event));
    event.motion.xrel = 4;
    event.motion.yrel = 5;
    ASSERT_EQ(1, SDL_PushEvent(&event));
    const InputSnapshot& first = reader.capture();
    EXPECT_EQ(7, first.getRelativeX());
    EXPECT_EQ(3, first.getRelativeY());
    const InputSnapshot& second = reader.capture();
    EXPECT_EQ(0, second.getRelativeX());
    EXPECT_EQ(0, second.getRelativeY());
}

// As with keys, a press and release within one capture still count as down. SDL's right button
// must land on MB_RIGHT and on neither of the other two buttons.
TEST_F(InputReaderTest, ButtonClickCountsAsDownAndUsesTheListenersNumbering) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_RIGHT;
    ASSERT_EQ(1, SDL_PushEvent(&event));
    event.type = SDL_MOUSEBUTTONUP;
    ASSERT_EQ(1, SDL_PushEvent(&event));
    const InputSnapshot& snapshot = reader.capture();
    EXPECT_TRUE(snapshot.isButtonDown(MB_RIGHT));
    EXPECT_FALSE(snapshot.isButtonDown(MB_LEFT));
    EXPECT_FALSE(snapshot.isButtonDown(MB_MIDDLE));
}

// The close flag stays set after a later capture with no new events, so a loop polling it between
// captures cannot miss the request.
TEST_F(InputReaderTest, CloseRequestIsRemembered) {
    EXPECT_FALSE(reader.isCloseRequested());
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(1, SDL_PushEvent(&event));
    reader.capture();
    EXPECT_TRUE(reader.isCloseRequested());
    reader.capture();
    EXPECT_TRUE(reader.isCloseRequested());
}

}  // namespace

// Valid indices run from 0 to KEY_COUNT - 1 and 0 to BUTTON_COUNT - 1. Writes outside these ranges
// are ignored and reads outside them give false. The test also expects KC_SYSRQ at index 183, the
// code the PrintScreen row expects, and shows that passing false clears a key again.
TEST(InputSnapshotTest, OutOfRangeKeysAndButtonsAreNeverDown) {
    InputSnapshot snapshot;
    snapshot.setKeyDown(-1);
    snapshot.setKeyDown(InputSnapshot::KEY_COUNT);
    snapshot.setButtonDown(InputSnapshot::BUTTON_COUNT);
    EXPECT_FALSE(snapshot.anyKeyDown());
    EXPECT_FALSE(snapshot.isKeyDown(-1));
    EXPECT_FALSE(snapshot.isKeyDown(InputSnapshot::KEY_COUNT));
    EXPECT_FALSE(snapshot.isButtonDown(InputSnapshot::BUTTON_COUNT));
    snapshot.setKeyDown(KC_SYSRQ);
    EXPECT_TRUE(snapshot.isKeyDown(183));
    snapshot.setKeyDown(KC_SYSRQ, false);
    EXPECT_FALSE(snapshot.anyKeyDown());
}
