// Key names, shifted codes, the first pressed key and typed characters.
#include <cstring>
#include <string>

#include "InputFixture.h"

namespace input_test {
namespace {

// Each test gets a new fixture object, so `in` is a new TestInput built by CreateInput in SetUp
// and held by value.
class ZarnInputKeysTest : public InputTest {
 protected:
  // The base SetUp runs before CreateInput. The ASSERT ends the test before its body if creation
  // does not return 0.
  void SetUp() override {
    InputTest::SetUp();
    ASSERT_EQ(CreateInput(&in), 0);
  }

  // All 64 bytes are filled with 'x' first, so a label left without its zero comes back with
  // trailing x's. The default length of 11 fits the longest names, such as MOUSE MIDLE and SCROLL
  // LOCK. The call must return 1 for every code passed here, and a failure names the code.
  std::string Label(int code, int length = 11) const {
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(in.GetKeyLabel(code, buffer, length), 1) << code;
    return buffer;
  }

  TestInput in;
};

TEST_F(ZarnInputKeysTest, KeyCodesHaveTheirLabels) {
  struct Case {
    int code;
    const char* name;
  };
  // A shifted character gives the name of the key it is typed on: 33 ('!') gives "1", 64 ('@')
  // gives "2" and 41 (')') gives "0". Both 97 and 65 give "A". Codes 256 to 269 are the mouse and
  // joystick buttons. Codes with no name, such as 1 and 177, give an empty label and still return
  // 1.
  const Case cases[] = {
      {0, "NULL"},
      {8, "BACKSPACE"},
      {27, "ESC"},
      {32, "SPACE"},
      {48, "0"},
      {57, "9"},
      {97, "A"},
      {65, "A"},
      {122, "Z"},
      {33, "1"},
      {64, "2"},
      {41, "0"},
      {45, "UNDERSCORE"},
      {95, "UNDERSCORE"},
      {39, "APOSTROPHE"},
      {34, "APOSTROPHE"},
      {91, "LEFT BRKT"},
      {125, "RIGHT BRKT"},
      {96, "GRAVE"},
      {126, "GRAVE"},
      {127, "DELETE"},
      {128, "LEFT SHIFT"},
      {133, "RIGHT ALT"},
      {134, "LEFT ARROW"},
      {137, "DOWN ARROW"},
      {138, "F1"},
      {149, "F12"},
      {151, "DEL"},
      {155, "PAGE DOWN"},
      {157, "NUM STAR"},
      {170, "NUM 8"},
      {174, "SCROLL LOCK"},
      {175, "PRINT SCRN"},
      {176, "PAUSE"},
      {256, "MOUSE LEFT"},
      {257, "MOUSE RIGHT"},
      {258, "MOUSE MIDLE"},
      {259, "MOUSE BUTN4"},
      {260, "JOY BUTN 0"},
      {269, "JOY BUTN 9"},
      {1, ""},
      {31, ""},
      {177, ""},
      {255, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Label(c.code), c.name) << c.code;
}

// strnlen stops at kNameSize, so an entry with no zero inside it reads as kNameSize and fails the
// ASSERT instead of running into the next entry. Empty entries are the codes without names.
TEST_F(ZarnInputKeysTest, OneHundredSixtyFourCodesAreNamedWithinTheirEntries) {
  int named = 0;
  for (int code = 0; code < ZarnInput::kKeyCodes; ++code) {
    const char* entry = in.keyNames[code];
    size_t n = strnlen(entry, ZarnInput::kNameSize);
    ASSERT_LT(n, static_cast<size_t>(ZarnInput::kNameSize)) << code;
    // The bool adds 1 for each entry with at least one character.
    named += n > 0;
  }
  EXPECT_EQ(named, 164);
}

// A length of 5 cuts the label to its first five characters. A length of 0 or a negative length
// still writes a zero at the start, and the call still returns 1.
TEST_F(ZarnInputKeysTest, LabelsAreCutAtTheLengthAndAlwaysEnded) {
  EXPECT_EQ(Label(258, 11), "MOUSE MIDLE");
  EXPECT_EQ(Label(258, 5), "MOUSE");
  EXPECT_EQ(Label(258, 0), "");
  EXPECT_EQ(Label(258, -4), "");
  // A generous length still writes only the name and its zero.
  char buffer[16];
  // The buffer holds 16 bytes while 1000 is passed. "SPACE" and its zero take bytes 0 to 5, so
  // byte 6 still being 'x' shows that nothing is written past the zero.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(in.GetKeyLabel(32, buffer, 1000), 1);
  EXPECT_STREQ(buffer, "SPACE");
  EXPECT_EQ(buffer[6], 'x');

  // A null buffer and codes outside 0 to 269 return -1. 270 is the first code past the joystick
  // buttons.
  EXPECT_EQ(in.GetKeyLabel(97, nullptr, 11), -1);
  EXPECT_EQ(in.GetKeyLabel(-1, buffer, 11), -1);
  EXPECT_EQ(in.GetKeyLabel(270, buffer, 11), -1);
}

// Letters and symbol keys map to what shift types on them, for example 97 to 65, 49 to 33 and 91
// to 123. Codes with no shifted form come back as given: 134, a capital, space, 258, and 300,
// which is beyond the table.
TEST_F(ZarnInputKeysTest, ShiftedKeyCodes) {
  struct Case {
    WORD code;
    WORD shifted;
  };
  const Case cases[] = {
      {97, 65},  {122, 90},  {49, 33},  {48, 41}, {54, 94},   {45, 95},
      {61, 43},  {91, 123},  {92, 124}, {59, 58}, {39, 34},   {47, 63},
      {96, 126}, {134, 134}, {65, 65},  {32, 32}, {258, 258}, {300, 300},
  };
  for (const Case& c : cases) EXPECT_EQ(in.ShiftedKeyCode(c.code), c.shifted) << c.code;
}

// Update sets each key's own code whatever shift is held, so DownCodes lists 49 and 128 and never
// 33.
TEST_F(ZarnInputKeysTest, ShiftWithADigitSetsBothKeysNotTheSymbol) {
  Key(kLeftShift, true);
  Key(kOne, true);
  ASSERT_EQ(in.Update(), 0);
  EXPECT_EQ(DownCodes(in), (std::vector<int>{49, 128}));
}

// Before any update there is nothing to report, so 255 comes back. Z and A go down in one frame
// and the lower scan code, 30, wins. The next call in that frame gives 255, so Z is never
// reported.
TEST_F(ZarnInputKeysTest, FirstPressedKeyReportsTheLowestNewScanCodeOnce) {
  EXPECT_EQ(in.FirstPressedKey(FALSE), 255);
  Key(kZ, true);  // 44
  Key(kA, true);  // 30
  ASSERT_EQ(in.Update(), 0);
  EXPECT_EQ(in.FirstPressedKey(FALSE), kA);
  EXPECT_EQ(in.FirstPressedKey(FALSE), 255);  // 44 went down in the same frame
  EXPECT_EQ(in.lastPressedScan, kA);
  EXPECT_EQ(in.LastVirtualKey(), static_cast<UINT>('A'));

  Key(kLeftArrow, true);
  ASSERT_EQ(in.Update(), 0);
  EXPECT_EQ(in.FirstPressedKey(FALSE), kLeftArrow);
  EXPECT_EQ(in.LastVirtualKey(), static_cast<UINT>(VK_LEFT));
  // With TRUE, a call that has nothing left to report returns 255 and leaves lastPressedScan at 0.
  // The FALSE calls above left it at the last key.
  EXPECT_EQ(in.FirstPressedKey(TRUE), 255);
  EXPECT_EQ(in.lastPressedScan, 0);
}

// ScanToChar is static, and no update runs between Key and the call, so it reads the keys held at
// that moment, not the frame of `in`. 0x48 gives '8' because num lock starts on. Keys that type
// nothing, such as the arrows, shift and 0x54, give 0.
TEST_F(ZarnInputKeysTest, ScanToCharTypesWithTheKeysHeldNow) {
  struct Case {
    bool shift;
    unsigned scan;
    char typed;
  };
  const Case cases[] = {
      {false, kA, 'a'},       {true, kA, 'A'},       {true, kOne, '!'},  {false, kSpace, ' '},
      {false, kLeftArrow, 0}, {true, kLeftShift, 0}, {false, 0x48, '8'},  // the keypad's 8
      {false, 0x54, 0},
  };
  for (const Case& c : cases) {
    // Key is called with false as well as true, so each case sets shift itself rather than keeping
    // it from the case before.
    Key(kLeftShift, c.shift);
    EXPECT_EQ(ZarnInput::ScanToChar(c.scan), c.typed) << "scan 0x" << std::hex << c.scan;
  }
}

// Caps lock and num lock turn over at each press of their key, as on the machine, which
// starts with num lock on.
TEST_F(ZarnInputKeysTest, TypedTextFollowsCapsLockAndNumLock) {
  constexpr int kCapsLock = 0x3A, kNumLock = 0x45;
  constexpr unsigned kPad8 = 0x48, kPad0 = 0x52, kPadPoint = 0x53, kPadMinus = 0x4A,
                     kPadStar = 0x37, kEight = 0x09;
  // In GetKeyboardState, the low bit of a toggle key's byte says whether it is on. Each press
  // turns it over, so the key is pressed and let go only when its state differs from the one
  // wanted. This makes each case independent of the order the cases run in.
  auto setLock = [](int scan, BYTE vk, bool on) {
    BYTE state[256];
    ASSERT_TRUE(GetKeyboardState(state));
    if (((state[vk] & 1) != 0) == on) return;
    Key(scan, true);
    Key(scan, false);
  };
  struct Case {
    bool caps, num, shift;
    unsigned scan;
    char typed;
  };
  // Caps lock flips the case that shift gives, so caps with shift types 'a'. With num lock off,
  // keypad 8, 0 and point type nothing, while keypad minus, keypad star and the main row's 8 type
  // as before.
  const Case cases[] = {
      {false, true, false, kA, 'a'},
      {false, true, true, kA, 'A'},
      {true, true, false, kA, 'A'},
      {true, true, true, kA, 'a'},
      {true, true, false, kOne, '1'},  // caps lock is for letters only
      {true, true, true, kOne, '!'},
      {false, true, false, kPad8, '8'},
      {false, true, false, kPadPoint, '.'},
      {false, true, true, kPad8, 0},  // shift makes it the up arrow again
      {false, false, false, kPad8, 0},
      {false, false, false, kPad0, 0},      // insert
      {false, false, false, kPadPoint, 0},  // delete
      {false, false, true, kPad8, 0},
      {false, false, false, kPadMinus, '-'},  // num lock leaves these alone
      {false, false, false, kPadStar, '*'},
      {false, false, false, kEight, '8'},
      {true, false, false, kA, 'A'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "caps " << c.caps << " num " << c.num << " shift " << c.shift
                                    << " scan 0x" << std::hex << c.scan);
    setLock(kCapsLock, VK_CAPITAL, c.caps);
    setLock(kNumLock, VK_NUMLOCK, c.num);
    Key(kLeftShift, c.shift);
    EXPECT_EQ(ZarnInput::ScanToChar(c.scan), c.typed);
  }

  // Num lock off, the keypad's 8 still sets its own key code.
  Key(kLeftShift, false);
  setLock(kNumLock, VK_NUMLOCK, false);
  // This update takes in the lock key presses, so the next one sees the keypad 8 go down on its
  // own and reports state 2.
  ASSERT_EQ(in.Update(), 0);
  Key(static_cast<int>(kPad8), true);
  ASSERT_EQ(in.Update(), 0);
  // Code 170 is "NUM 8" whatever num lock says, even though the same key now types nothing.
  EXPECT_EQ(in.GetKeyState(170), 2);
  EXPECT_EQ(ZarnInput::ScanToChar(kPad8), 0);
}

// GetKeyName writes the layout's name into the buffer and returns its length: 1 for "A", 4 for
// "Left", and 0 with an empty string for 0x54, which has no name.
TEST_F(ZarnInputKeysTest, KeyNamesComeFromTheLayout) {
  char name[50];
  EXPECT_EQ(ZarnInput::GetKeyName(kA, name), 1);
  EXPECT_STREQ(name, "A");
  EXPECT_EQ(ZarnInput::GetKeyName(kLeftArrow, name), 4);
  EXPECT_STREQ(name, "Left");
  EXPECT_EQ(ZarnInput::GetKeyName(0x54, name), 0);
  EXPECT_STREQ(name, "");
}

}  // namespace
}  // namespace input_test
