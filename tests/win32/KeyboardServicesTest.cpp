// The keyboard and mouse services: virtual keys, typed characters, key names, the cursor.
#include <string>
#include <utility>

#include "InputMachine.h"

namespace input_test {
namespace {

using KeyboardServicesTest = InputMachine;

// Scan codes to virtual keys: VSC_TO_VK folds 0x2A and 0x36 into VK_SHIFT, and VSC_TO_VK_EX keeps
// the side. 0x9D is 0x1D with bit 7 set, so it is right control. 0x48 alone is numeric pad 8. With
// bit 7 set (0xC8) or the E0 prefix (0xE048) it is the up arrow. A prefix other than E0, as in
// 0x1E48, gives 0. VK_TO_VSC gives extended keys back with bit 7 set.
TEST_F(KeyboardServicesTest, MapVirtualKeyTranslatesBothWays) {
  struct Case {
    UINT code;
    UINT type;
    UINT expected;
  };
  const Case cases[] = {
      {0x1E, MAPVK_VSC_TO_VK, 'A'},
      {0x02, MAPVK_VSC_TO_VK, '1'},
      {0x2A, MAPVK_VSC_TO_VK, VK_SHIFT},
      {0x36, MAPVK_VSC_TO_VK, VK_SHIFT},
      {0x2A, MAPVK_VSC_TO_VK_EX, VK_LSHIFT},
      {0x36, MAPVK_VSC_TO_VK_EX, VK_RSHIFT},
      {0x9D, MAPVK_VSC_TO_VK_EX, VK_RCONTROL},
      {0xC8, MAPVK_VSC_TO_VK, VK_UP},    // extended keys carry bit 7
      {0xE048, MAPVK_VSC_TO_VK, VK_UP},  // or the prefix
      {0x48, MAPVK_VSC_TO_VK, VK_NUMPAD0 + 8},
      {0x54, MAPVK_VSC_TO_VK, 0},
      {0x1E48, MAPVK_VSC_TO_VK, 0},
      {'A', MAPVK_VK_TO_VSC, 0x1E},
      {VK_UP, MAPVK_VK_TO_VSC, 0xC8},
      {VK_SHIFT, MAPVK_VK_TO_VSC, 0x2A},
      {'A', MAPVK_VK_TO_CHAR, 'A'},
      {'7', MAPVK_VK_TO_CHAR, '7'},
      {VK_OEM_2, MAPVK_VK_TO_CHAR, '/'},
      {VK_LEFT, MAPVK_VK_TO_CHAR, 0},
      {0x1E, 7, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MapVirtualKeyA(c.code, c.type), c.expected)
        << "code 0x" << std::hex << c.code << " type " << c.type;
}

TEST_F(KeyboardServicesTest, ToAsciiTypesTheUnitedStatesLayout) {
  struct Case {
    UINT vk;
    bool shift, control, alt, caps;
    int expected;  // 0: nothing typed
    bool num = true;
  };
  const Case cases[] = {
      {'A', false, false, false, false, 'a'},
      {'A', true, false, false, false, 'A'},
      {'A', false, false, false, true, 'A'},
      {'A', true, false, false, true, 'a'},
      {'C', false, true, false, false, 3},
      {'A', false, true, true, false, 0},
      {'1', true, false, false, false, '!'},
      {'0', true, false, false, false, ')'},
      {VK_OEM_MINUS, true, false, false, false, '_'},
      {VK_OEM_7, true, false, false, false, '"'},
      {VK_OEM_4, false, true, false, false, 0x1B},
      {VK_SPACE, false, false, false, false, ' '},
      {VK_RETURN, false, false, false, false, '\r'},
      {VK_BACK, false, false, false, false, '\b'},
      {VK_NUMPAD0 + 8, false, false, false, false, '8'},
      {VK_NUMPAD0 + 8, false, false, false, false, 0, false},  // num lock off: the up arrow
      {VK_NUMPAD0, true, false, false, false, 0},              // shift: insert
      {VK_DECIMAL, false, false, false, false, '.'},
      {VK_DECIMAL, false, false, false, false, 0, false},  // delete
      {VK_ADD, false, false, false, false, '+', false},
      {VK_LEFT, false, false, false, false, 0},
      {VK_SHIFT, true, false, false, false, 0},
      {VK_F1, false, false, false, false, 0},
  };
  for (const Case& c : cases) {
    // 0x80 marks a key as held down. Bit 0 of the caps lock and num lock entries is their toggle.
    BYTE state[256] = {};
    if (c.shift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
    if (c.control) state[VK_CONTROL] = 0x80;
    if (c.alt) state[VK_MENU] = 0x80;
    if (c.caps) state[VK_CAPITAL] = 0x01;
    if (c.num) state[VK_NUMLOCK] = 0x01;
    WORD typed = 0xFFFF;
    // The scan code is taken from MapVirtualKeyA, so each row also depends on that table.
    int n = ToAscii(c.vk, MapVirtualKeyA(c.vk, MAPVK_VK_TO_VSC), state, &typed, 0);
    // ToAscii returns 1 when one character is typed and 0 when nothing is. Rows with an expected
    // value of 0 check only the count.
    EXPECT_EQ(n, c.expected ? 1 : 0) << "vk 0x" << std::hex << c.vk;
    if (c.expected) {
      EXPECT_EQ(typed, c.expected) << "vk 0x" << std::hex << c.vk;
    }
  }
  BYTE state[256] = {};
  WORD typed = 0;
  // Bit 15 of the scan code marks a key going up, which types nothing. A null state array also
  // gives 0.
  EXPECT_EQ(ToAscii('A', 0x1E | 0x8000, state, &typed, 0), 0);  // a key going up
  EXPECT_EQ(ToAscii('A', 0x1E, nullptr, &typed, 0), 0);
}

// Left shift sets both the generic VK_SHIFT entry and VK_LSHIFT, and leaves VK_RSHIFT at 0. A key
// pressed and then released reads 0 again.
TEST_F(KeyboardServicesTest, KeyboardStateIsByVirtualKeyWithBothSides) {
  Key(kLeftShift, true);
  Key(kA, true);
  Key(kA, false);
  Key(kLeftArrow, true);
  BYTE state[256];
  ASSERT_TRUE(GetKeyboardState(state));
  EXPECT_EQ(state[VK_SHIFT], 0x80);
  EXPECT_EQ(state[VK_LSHIFT], 0x80);
  EXPECT_EQ(state[VK_RSHIFT], 0);
  EXPECT_EQ(state[static_cast<unsigned char>('A')], 0);
  EXPECT_EQ(state[VK_LEFT], 0x80);
  // GetKeyboardState fails on a null buffer.
  EXPECT_FALSE(GetKeyboardState(nullptr));
}

// Bit 0 of a lock key's entry is its toggle, turned over as the key goes down; the machine
// starts with num lock on.
TEST_F(KeyboardServicesTest, KeyboardStateCarriesTheLockToggles) {
  // The scan codes of caps lock and num lock.
  constexpr int kCapsLock = 0x3A, kNumLock = 0x45;
  auto locks = [] {
    BYTE state[256];
    EXPECT_TRUE(GetKeyboardState(state));
    return std::make_pair(state[VK_CAPITAL], state[VK_NUMLOCK]);
  };
  using Pair = std::pair<BYTE, BYTE>;
  EXPECT_EQ(locks(), Pair(0x00, 0x01));
  Key(kCapsLock, true);
  EXPECT_EQ(locks(), Pair(0x81, 0x01));
  zarn::testing::QueueKey(kCapsLock, true, true);  // held: the key repeats
  // The repeated key-down does not turn the toggle over again, so caps lock stays 0x81.
  EXPECT_EQ(locks(), Pair(0x81, 0x01));
  Key(kCapsLock, false);
  // Releasing the key clears 0x80 but keeps the toggle.
  EXPECT_EQ(locks(), Pair(0x01, 0x01));
  Key(kNumLock, true);
  Key(kNumLock, false);
  EXPECT_EQ(locks(), Pair(0x01, 0x00));
  Key(kCapsLock, true);
  Key(kCapsLock, false);
  // A second full press of caps lock turns its toggle back off.
  EXPECT_EQ(locks(), Pair(0x00, 0x00));
}

// Bits 16 to 23 of lParam hold the scan code. Bit 24 marks an extended key. Bit 25 asks for a name
// that does not tell left from right. The return value is the name's length.
TEST_F(KeyboardServicesTest, KeyNamesComeFromBitsSixteenToTwentyFour) {
  struct Case {
    uint32_t lParam;
    const char* expected;
  };
  const Case cases[] = {
      {0x1Eu << 16, "A"},
      {0x0Bu << 16, "0"},
      {0x01u << 16, "Esc"},
      {0x39u << 16, "Space"},
      {0x48u << 16, "Num 8"},
      {(0x48u << 16) | (1u << 24), "Up"},  // the extended bit
      {0xC8u << 16, "Up"},                 // bit 7 of the scan code, as the engine passes it
      {0x36u << 16, "Right Shift"},
      {(0x36u << 16) | (1u << 25), "Shift"},  // either side
      {0x54u << 16, ""},
  };
  for (const Case& c : cases) {
    // The buffer starts as "untouched", so the unknown code 0x54 is seen to write an empty string
    // rather than leave the buffer as it was.
    char name[50] = "untouched";
    int n = GetKeyNameTextA(static_cast<LONG>(c.lParam), name, sizeof name);
    EXPECT_STREQ(name, c.expected) << std::hex << c.lParam;
    EXPECT_EQ(n, static_cast<int>(std::string(c.expected).size()));
  }
}

// A size of 4 holds 3 characters and the terminator, and byte 4 is not written. A size of 0 or a
// null buffer gives 0.
TEST_F(KeyboardServicesTest, KeyNamesAreCutToTheBuffer) {
  char name[8] = "xxxxxxx";
  EXPECT_EQ(GetKeyNameTextA(0x36 << 16, name, 4), 3);
  EXPECT_STREQ(name, "Rig");
  EXPECT_EQ(name[4], 'x');
  EXPECT_EQ(GetKeyNameTextA(0x36 << 16, name, 0), 0);
  EXPECT_EQ(GetKeyNameTextA(0x36 << 16, nullptr, 50), 0);
}

TEST_F(KeyboardServicesTest, CursorPositionLeavesTheMotionToTheMouse) {
  POINT p{};
  ASSERT_TRUE(GetCursorPos(&p));
  // The headless desktop is 1024 by 768.
  EXPECT_EQ(p.x, 512);  // the headless desktop's centre
  EXPECT_EQ(p.y, 384);

  IDirectInputA* di = nullptr;
  ASSERT_EQ(DirectInputCreateA(GetModuleHandleA(nullptr), 0x0700, &di, nullptr), DI_OK);
  IDirectInputDeviceA* mouse = nullptr;
  ASSERT_EQ(di->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
  mouse->SetDataFormat(&c_dfDIMouse);
  ASSERT_EQ(mouse->Acquire(), DI_OK);
  // While the mouse is acquired, a queued move shifts the cursor by (10, -4) and also appears as
  // relative motion in the device state.
  zarn::testing::QueueMouseMove(10, -4);
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 522);
  EXPECT_EQ(p.y, 380);
  DIMOUSESTATE state;
  ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.lX, 10);
  EXPECT_EQ(state.lY, -4);
  mouse->Release();
  di->Release();
  EXPECT_FALSE(GetCursorPos(nullptr));
}

TEST_F(KeyboardServicesTest, MouseSettingsAreTheDesktopDefaults) {
  int mouse[3] = {-1, -1, -1};
  // SPI_GETMOUSE fills three ints: two motion thresholds and the acceleration.
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETMOUSE, 0, mouse, 0));
  EXPECT_EQ(mouse[0], 6);
  EXPECT_EQ(mouse[1], 10);
  EXPECT_EQ(mouse[2], 1);
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETMOUSE, 0, nullptr, 0));
  // A null buffer and the unknown action 0x7777 are both refused.
  EXPECT_FALSE(SystemParametersInfoA(0x7777, 0, mouse, 0));
}

}  // namespace
}  // namespace input_test
