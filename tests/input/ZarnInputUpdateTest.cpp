// The per-frame update: key states, key codes of the keys, the mouse and the joystick.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "InputFixture.h"

namespace input_test {
namespace {

using zarn::testing::ArmFault;
using zarn::testing::QueueJoystickAxis;
using zarn::testing::QueueJoystickButton;
using zarn::testing::QueueMouseButton;
using zarn::testing::QueueMouseMove;
using zarn::testing::QueueWheel;

// Frame is a void helper, so its ASSERT ends only Frame when Update does not return 0. The test
// goes on, and its own checks then fail.
class ZarnInputUpdateTest : public InputObjectTest {
 protected:
  void Frame() { ASSERT_EQ(in->Update(), 0); }
};

// States are 2 for pressed at this update, 3 for held, 1 for let go at this update and 0 for up.
// Only where the key is at each update counts. A press and release between updates leaves 0, and a
// release followed by a new press between updates leaves 3.
TEST_F(ZarnInputUpdateTest, KeyStatesStepOncePerUpdate) {
  struct Step {
    std::vector<bool> events;  // the A key going down (true) or up before the update
    int expected;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"held, then let go", {{{true}, 2}, {{}, 3}, {{}, 3}, {{false}, 1}, {{}, 0}}},
      {"let go and pressed again between updates", {{{true}, 2}, {{false, true}, 3}, {{}, 3}}},
      {"up at one update, down at the next", {{{true}, 2}, {{false}, 1}, {{true}, 2}}},
      {"pressed and let go between updates", {{{true, false}, 0}, {{}, 0}}},
  };
  for (const Case& c : cases) {
    // Begin(false) starts each case afresh. The second case ends with A held, yet the third case's
    // first update still expects 2.
    Begin(false);
    int frame = 0;
    for (const Step& step : c.steps) {
      for (bool down : step.events) Key(kA, down);
      Frame();
      EXPECT_EQ(in->GetKeyState(97), step.expected) << c.what << ", update " << ++frame;
    }
  }
}

// Each scan code must set exactly its own code at state 2 and leave 0x80 in its raw byte. For
// example, 0x1E gives 97 and 0x2A gives 128.
TEST_F(ZarnInputUpdateTest, EveryKeySetsItsOwnCode) {
  struct Case {
    int scan;
    int code;
  };
  const Case cases[] = {
      {0x1E, 97},  {0x20, 100}, {0x39, 32},  {0x02, 49},  {0x05, 52},  {0x0B, 48},  {0x09, 56},
      {0x0C, 45},  {0x29, 96},  {0x2B, 92},  {0x35, 47},  {0x01, 27},  {0x0E, 8},   {0x1C, 13},
      {0x2A, 128}, {0x36, 129}, {0x1D, 130}, {0x9D, 131}, {0x38, 132}, {0xB8, 133}, {0xCB, 134},
      {0xCD, 135}, {0xC8, 136}, {0xD0, 137}, {0x3B, 138}, {0x44, 147}, {0x57, 148}, {0x58, 149},
      {0xD3, 151}, {0xC7, 152}, {0xD1, 155}, {0x48, 170}, {0x52, 162}, {0x9C, 160}, {0xB5, 156},
      {0x37, 157}, {0x45, 172}, {0x3A, 173}, {0xB7, 175},
  };
  for (const Case& c : cases) {
    Key(c.scan, true);
    Frame();
    EXPECT_EQ(DownCodes(*in), std::vector<int>{c.code}) << "scan 0x" << std::hex << c.scan;
    EXPECT_EQ(in->GetKeyState(static_cast<WORD>(c.code)), 2);
    EXPECT_EQ(in->RawKeyByte(static_cast<WORD>(c.scan)), 0x80);
    // Two updates after the release take the key's state through 1 to 0 before the next case
    // presses its key.
    Key(c.scan, false);
    Frame();
    Frame();
  }
  // An unmapped key only steps the meaningless code 0, which the unmapped keys after it
  // step back up within the same update.
  Key(0x56, true);
  Frame();
  EXPECT_TRUE(DownCodes(*in).empty());
  EXPECT_EQ(in->RawKeyByte(0x56), 0x80);
  // Codes above 269, up to 0xFFFF, read as 0. So does raw byte 256, one past the 256 scan codes.
  EXPECT_EQ(in->GetKeyState(270), 0);
  EXPECT_EQ(in->GetKeyState(0xFFFF), 0);
  EXPECT_EQ(in->RawKeyByte(256), 0);
}

// Every nonzero entry of scanTable must fall in 8 to 126 or 128 to 175. The set of codes must be
// as large as the count of mapped entries, so no two scan codes share a code.
TEST_F(ZarnInputUpdateTest, ScanTableMapsOneHundredKeysToDistinctCodes) {
  std::set<int> codes;
  int mapped = 0;
  for (int scan = 0; scan < 256; ++scan) {
    int code = in->scanTable[scan];
    if (code == 0) continue;
    ++mapped;
    codes.insert(code);
    EXPECT_TRUE((code >= 8 && code <= 126) || (code >= 128 && code <= 175)) << code;
  }
  EXPECT_EQ(mapped, 100);
  EXPECT_EQ(codes.size(), 100u);
  EXPECT_EQ(codes.count(65), 0u);   // capitals are never set by a key
  EXPECT_EQ(codes.count(127), 0u);  // nor "DELETE"
}

// The United States keyboard, scan code by scan code: every mapped key, and the ranges that
// stay unmapped.
struct ScanRun {
  int firstScan;
  std::vector<int> codes;  // of firstScan, firstScan + 1, ...
};
const ScanRun kMappedScans[] = {
    {1, {27, 49, 50, 51, 52, 53, 54, 55, 56, 57, 48, 45, 61, 8, 9}},
    {16, {113, 119, 101, 114, 116, 121, 117, 105, 111, 112, 91, 93, 13, 130}},
    {30, {97, 115, 100, 102, 103, 104, 106, 107, 108, 59, 39, 96, 128}},
    {43, {92, 122, 120, 99, 118, 98, 110, 109, 44, 46, 47, 129, 157, 132, 32, 173}},
    {59, {138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 172, 174}},
    {71, {169, 170, 171, 158, 166, 167, 168, 159, 163, 164, 165, 162, 161}},
    {87, {148, 149}},
    {156, {160, 131}},
    {181, {156}},
    {183, {175, 133}},
    {199, {152, 136, 154}},
    {203, {134}},
    {205, {135}},
    {207, {153, 137, 155, 150, 151}},
};
// Inclusive ranges of scan codes that set no key code.
const std::pair<int, int> kUnmappedScans[] = {{0, 0},     {84, 86},   {89, 155},  {158, 180},
                                              {182, 182}, {185, 198}, {202, 202}, {204, 204},
                                              {206, 206}, {212, 255}};

TEST_F(ZarnInputUpdateTest, EveryScanCodeSetsExactlyItsKeyCode) {
  // -1 marks a scan code not yet placed. A scan code given twice, in runs or ranges, fails its
  // ASSERT, and one given nowhere fails the check after both loops. The runs hold 15, 14, 13, 16,
  // 12 and 13 codes plus eight short runs of 17 in all, which makes 100.
  int expected[256];
  for (int& code : expected) code = -1;
  int mapped = 0;
  for (const ScanRun& run : kMappedScans)
    for (size_t i = 0; i < run.codes.size(); ++i, ++mapped) {
      ASSERT_EQ(expected[run.firstScan + i], -1) << run.firstScan + i;
      expected[run.firstScan + i] = run.codes[i];
    }
  for (const auto& range : kUnmappedScans)
    for (int scan = range.first; scan <= range.second; ++scan) {
      ASSERT_EQ(expected[scan], -1) << scan;
      expected[scan] = 0;
    }
  ASSERT_EQ(mapped, 100);
  for (int scan = 0; scan < 256; ++scan) ASSERT_NE(expected[scan], -1) << scan;

  for (int scan = 0; scan < 256; ++scan) {
    SCOPED_TRACE("scan " + std::to_string(scan));
    // The table entry itself is checked, as well as what an update does with a press of that key.
    EXPECT_EQ(in->scanTable[scan], expected[scan]);
    Key(scan, true);
    Frame();
    // Code 0 collects every unmapped scan code and means nothing.
    std::vector<int> down = DownCodes(*in);
    down.erase(std::remove(down.begin(), down.end(), 0), down.end());
    if (expected[scan] == 0) {
      EXPECT_TRUE(down.empty());
    } else {
      EXPECT_EQ(down, std::vector<int>{expected[scan]});
      EXPECT_EQ(in->GetKeyState(static_cast<WORD>(expected[scan])), 2);
    }
    Key(scan, false);
    Frame();
    Frame();
  }
}

// Four buttons go down, but only three codes, 256 to 258, are set. Releasing button 1 turns 257 to
// state 1 at the next update.
TEST_F(ZarnInputUpdateTest, MouseButtonsSetTheirCodesAndTheFourthNone) {
  for (int button = 0; button < 4; ++button) QueueMouseButton(button, true);
  Frame();
  EXPECT_EQ(DownCodes(*in), (std::vector<int>{256, 257, 258}));
  QueueMouseButton(1, false);
  Frame();
  EXPECT_EQ(in->GetKeyState(257), 1);
}

// Moves of 1 and 2 pass unchanged, moves of 3 to 6 are multiplied by 1.5, and moves of 7 and up by
// 2. The result is then scaled by the speed and cut toward zero. A move of 3 gives 4.5, cut to 4;
// 7 gives 14; and 3 at speed 0.5 gives 2. The y move is the negated x move and must come out
// negated, and the raw position follows the delta.
TEST_F(ZarnInputUpdateTest, MouseMovementIsAcceleratedThenScaled) {
  struct Case {
    int moved;
    float sensitivity;
    int delta;
  };
  const Case cases[] = {
      {1, 1.0f, 1},    {2, 1.0f, 2},   {-2, 1.0f, -2}, {3, 1.0f, 4}, {6, 1.0f, 9},   {7, 1.0f, 14},
      {-7, 1.0f, -14}, {10, 1.0f, 20}, {10, 0.5f, 10}, {3, 0.5f, 2}, {-3, 0.5f, -2}, {0, 1.0f, 0},
  };
  for (const Case& c : cases) {
    in->SetMouseSpeed(c.sensitivity);
    Pair raw = MouseRawPos();
    QueueMouseMove(c.moved, -c.moved);
    Frame();
    EXPECT_EQ(MouseMotion().x, c.delta) << c.moved << " at " << c.sensitivity;
    EXPECT_EQ(MouseMotion().y, -c.delta) << c.moved << " at " << c.sensitivity;
    EXPECT_EQ(MouseRawPos().x, raw.x + c.delta);
  }
}

// Updates keep the position between the minimum and one less than the maximum, while the raw
// position and the motion take the full move. 600 plus 60 stops at 639, the next 60 is still
// reported as motion, and the raw position has gone on by 120.
TEST_F(ZarnInputUpdateTest, MouseStaysInsideItsLimitsWhileRawAndDeltaGoOn) {
  in->SetMouseBounds(0, 0, 640, 480);
  in->SetMousePos(600, 100);
  Pair raw = MouseRawPos();
  QueueMouseMove(30, 0);  // 60 after acceleration
  Frame();
  EXPECT_EQ(MousePos().x, 639);
  QueueMouseMove(30, 0);
  Frame();
  EXPECT_EQ(MousePos().x, 639);
  EXPECT_EQ(MouseMotion().x, 60);
  EXPECT_EQ(MouseRawPos().x, raw.x + 120);
  QueueMouseMove(-1000, -1000);
  Frame();
  EXPECT_EQ(MousePos().x, 0);  // the minimum itself, unlike SetMousePos
  EXPECT_EQ(MousePos().y, 0);

  in->SetMouseBounds(5, 5, 5, 5);  // no room: the minimum wins
  QueueMouseMove(1, 1);
  Frame();
  EXPECT_EQ(MousePos().x, 5);
  EXPECT_EQ(MousePos().y, 5);
}

// Each notch is 120. A turn of 60 sets the up flag with 0 notches, -360 sets down with 3, 240 sets
// up with 2, and 36000 makes 300 notches, of which 44 are kept.
TEST_F(ZarnInputUpdateTest, WheelFlagsAndNotches) {
  struct Case {
    int turn;
    bool up, down;
    int notches;  // of the flagged direction
  };
  const Case cases[] = {
      {60, true, false, 0},
      {-360, false, true, 3},
      {240, true, false, 2},
      {36000, true, false, 300 % 256},  // counts are kept in eight bits
  };
  for (const Case& c : cases) {
    QueueWheel(c.turn);
    Frame();
    int notches = -1;
    EXPECT_EQ(in->GetMouseWheel(0, &notches), c.up) << c.turn;
    if (c.up) {
      EXPECT_EQ(notches, c.notches) << c.turn;
    }
    EXPECT_EQ(in->GetMouseWheel(1, &notches), c.down) << c.turn;
    if (c.down) {
      EXPECT_EQ(notches, c.notches) << c.turn;
    }
  }
  Frame();  // no turn: both flags clear, the counts stay
  EXPECT_FALSE(in->GetMouseWheel(0, nullptr));
  EXPECT_FALSE(in->GetMouseWheel(1, nullptr));
  // Each count holds the last turn in its own direction: 44 from the 36000 turn and 3 from the
  // -360 turn.
  EXPECT_EQ(in->wheelUpNotches, 300 % 256);
  EXPECT_EQ(in->wheelDownNotches, 3);
}

// Full deflection on axis 0 moves 1000 at each update, and the axis keeps its queued value between
// updates. The position stops at 2499, one under the x maximum, while the raw position keeps
// rising by 1000 each time. Axis 1 at 3000 gives no motion.
TEST_F(ZarnInputUpdateTest, JoystickDeflectionIsASpeedUpToTheLimit) {
  Begin(true);
  in->SetJoystickBounds(-5000, -5000, 2500, 5000);
  QueueJoystickAxis(0, 32767);
  QueueJoystickAxis(1, 3000);  // inside the dead zone
  const int expectedX[] = {1000, 2000, 2499, 2499};
  for (int i = 0; i < 4; ++i) {
    Frame();
    int x = 0, y = 0, dx = 0, dy = 0, rawX = 0;
    in->GetJoystickPos(&x, &y);
    in->GetJoystickMotion(&dx, &dy);
    in->GetJoystickRawPos(&rawX, &y);
    EXPECT_EQ(x, expectedX[i]);
    EXPECT_EQ(dx, 1000);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(rawX, 1000 * (i + 1));
  }
}

// Eleven buttons go down, but only the first ten have codes, 260 to 269, which matches a button
// count of 10.
TEST_F(ZarnInputUpdateTest, JoystickButtonsSetTheLastTenCodes) {
  Begin(true);
  for (int button = 0; button < 11; ++button) QueueJoystickButton(button, true);
  Frame();
  EXPECT_EQ(DownCodes(*in), (std::vector<int>{260, 261, 262, 263, 264, 265, 266, 267, 268, 269}));
  EXPECT_EQ(in->GetJoystickButtonCount(), 10);
  EXPECT_FALSE(in->IsJoystickGamepad());
}

// A failed keyboard read returns DIERR_INPUTLOST and clears the keys as the keyboard is acquired
// again. It ends the update before the mouse is read, so the queued 5 waits for the next frame. In
// that frame A, still held, counts as newly pressed at state 2.
TEST_F(ZarnInputUpdateTest, FailedKeyboardReadClearsKeysAndSkipsTheMouse) {
  Key(kA, true);
  Frame();
  Frame();
  ASSERT_EQ(in->GetKeyState(97), 3);
  QueueMouseMove(5, 0);
  ArmFault("GetDeviceState.Keyboard");
  EXPECT_EQ(in->Update(), DIERR_INPUTLOST);
  EXPECT_TRUE(DownCodes(*in).empty());  // acquired again, so cleared
  EXPECT_EQ(MouseMotion().x, 0);
  Frame();
  EXPECT_EQ(in->GetKeyState(97), 2);
  EXPECT_EQ(MouseMotion().x, 7);  // read one frame late, 5 × 1.5
}

// A failed mouse read keeps the keys already read, skips the joystick and leaves mouseActive at 1.
// The next update picks up both buttons that are still held.
TEST_F(ZarnInputUpdateTest, FailedMouseReadKeepsKeysAndSkipsTheJoystick) {
  Begin(true);
  Key(kA, true);
  QueueJoystickButton(0, true);
  QueueMouseButton(0, true);
  ArmFault("GetDeviceState.Mouse");
  EXPECT_EQ(in->Update(), DIERR_INPUTLOST);
  EXPECT_EQ(DownCodes(*in), std::vector<int>{97});
  EXPECT_EQ(in->mouseActive, 1);
  Frame();
  EXPECT_EQ(DownCodes(*in), (std::vector<int>{97, 256, 260}));
}

// After a failed joystick read the joystick stays active, and the next update reads button 2 as
// code 262.
TEST_F(ZarnInputUpdateTest, FailedJoystickReadAcquiresItAgain) {
  Begin(true);
  ArmFault("GetDeviceState.Joystick");
  EXPECT_EQ(in->Update(), DIERR_INPUTLOST);
  EXPECT_EQ(in->joystickActive, 1);
  QueueJoystickButton(2, true);
  Frame();
  EXPECT_EQ(in->GetKeyState(262), 2);
}

// Two moves of the lowest int32 add up to more than its range. The motion and the raw position
// stop at that lowest value instead of wrapping, a further move leaves them there, and the
// position reaches it as well.
TEST_F(ZarnInputUpdateTest, ExtremeMovementsAndSettingsStayDefined) {
  const int32_t lowest = std::numeric_limits<int32_t>::min();
  const int32_t highest = std::numeric_limits<int32_t>::max();
  QueueMouseMove(lowest, 0);
  QueueMouseMove(lowest, 0);  // more than an int32 of motion between two reads
  Frame();
  EXPECT_EQ(MouseMotion().x, lowest);
  EXPECT_EQ(MouseRawPos().x, lowest);
  QueueMouseMove(lowest, 0);
  Frame();
  EXPECT_EQ(MouseRawPos().x, lowest);
  EXPECT_EQ(MousePos().x, lowest);

  // A speed of 1e30 on a move of 1 saturates the motion at the highest int32.
  in->SetMouseSpeed(1e30f);
  QueueMouseMove(1, 0);
  Frame();
  EXPECT_EQ(MouseMotion().x, highest);

  // A NaN speed is stored as 0. With thresholds 1 and 2, a move of 2 uses the infinite first
  // factor and saturates, while a move of 3 uses the NaN second factor and comes out as 0.
  in->SetMouseSpeed(std::nanf(""));
  EXPECT_EQ(in->GetMouseSpeed(), 0.0f);
  in->SetMouseSpeed(1.0f);
  in->SetMouseAcceleration(TRUE, 1, INFINITY, 2, std::nan(""));
  QueueMouseMove(2, 3);  // 2 × infinity, 3 × NaN
  Frame();
  EXPECT_EQ(MouseMotion().x, highest);
  EXPECT_EQ(MouseMotion().y, 0);

  // With every limit at an extreme, the position sits on that limit, even where one inside the
  // maximum, or one inside the minimum for SetMousePos, would fall outside the int32 range.
  in->SetMouseBounds(lowest, lowest, lowest, lowest);
  QueueMouseMove(-1, 1);
  Frame();
  EXPECT_EQ(MousePos().x, lowest);
  in->SetMouseBounds(highest, highest, highest, highest);
  in->SetMousePos(0, 0);
  EXPECT_EQ(MousePos().x, highest);

  // At full negative deflection with a speed of 1e30, the joystick's raw position stops at the
  // lowest int32 after two updates.
  Begin(true);
  in->SetJoystickSpeed(1e30f);
  QueueJoystickAxis(0, -32768);
  Frame();
  Frame();
  int x = 0, y = 0;
  in->GetJoystickRawPos(&x, &y);
  EXPECT_EQ(x, lowest);
}

}  // namespace
}  // namespace input_test
