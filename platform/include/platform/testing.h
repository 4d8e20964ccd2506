// Controls for tests: a fresh headless machine, scripted input, the clock, presented frames,
// debugger output and failure injection. The platform itself only calls FaultHit().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::testing {

struct HeadlessConfig {
  int desktopWidth = 1024;
  int desktopHeight = 768;
  int refreshRate = 60;
  int pixelFormat = 565;       // the display's 16-bit layout and the desktop depth: 565, 555, 32
  bool activateOnShow = true;  // the shown window becomes the active application
  long frames = -1;            // close after this many presented frames
  std::string inputScript;     // as ZARN_INPUT
  std::string captureDir;      // as ZARN_CAPTURE
  long captureEvery = 1;
};

// Replaces the host by a fresh headless one and forgets every window, message, resource
// override and armed fault.
void UseHeadless(const HeadlessConfig& config = HeadlessConfig());

// Queues input as the machine would deliver it (scan codes are the platform's).
void QueueActivate(bool active);
void QueueClose();
void QueueKey(int scanCode, bool down, bool repeat = false);
void QueueMouseMove(int dx, int dy);
void QueueMouseButton(int button, bool down);
void QueueWheel(int delta);
void QueueJoystickAttached(bool attached, int axes = 2, int buttons = 10);
void QueueJoystickAxis(int axis, int value);
void QueueJoystickButton(int button, bool down);

// The machine's own joystick service, where the host has one to drive (SDL's virtual
// joystick), so that the whole path from the device to the input object runs; false on the
// headless host. Attach before ZarnInput::Create, which takes the first joystick attached.
bool AttachMachineJoystick(int axes, int buttons);
bool SetMachineJoystickAxis(int axis, int value);
bool SetMachineJoystickButton(int button, bool down);

// Scan code of a key name as the input script takes it ("Escape", "Left", "a", "1", ...);
// -1 when unknown.
int ScanCodeOfName(const std::string& name);

// Presented frames.
long PresentedFrames();
// The last presented frame as 0x00RRGGBB, row by row; empty before the first.
std::vector<uint32_t> LastFrame(int* width, int* height);
// The raw bytes of the last presented frame in the display's own format.
std::vector<uint8_t> LastFrameRaw(int* width, int* height, long* pitch, int* bitsPerPixel);

// Virtual clock.
uint64_t NowMicroseconds();
void SetClockMilliseconds(uint32_t ms);
// Total milliseconds requested from Sleep since UseHeadless.
uint64_t SleptMilliseconds();
long SleepCalls();
long WaitCalls();  // WaitMessage / blocking waits

// Audio the headless device has played, interleaved 16-bit samples.
std::vector<int16_t> TakeAudio();
int AudioRate();
int AudioChannels();

// Debugger output since the last call.
std::string TakeDebugOutput();

// Lowers the largest picture the readers take (platform/picture_size.h), so that a test or a
// fuzzer reaches the limit with small files; UseHeadless puts the display's limit back.
void SetPictureSizeLimit(int64_t maxSide, int64_t maxPixels);

// Failure injection: the next `times` calls at `site` fail, after `skip` calls that pass.
void ArmFault(const std::string& site, int times = 1, int skip = 0);
void ClearFaults();

}  // namespace zarn::testing

namespace zarn {
// True while a test has armed any site: the platform's hot calls then look their site up.
inline bool anyFaultArmed = false;
bool FaultHitArmed(const char* site);
// Called by the platform at every injectable step; true means "fail this call".
inline bool FaultHit(const char* site) { return anyFaultArmed && FaultHitArmed(site); }
}  // namespace zarn
