// System information: page size, processors and the processor kind of this machine.
#include <unistd.h>

#include <cstring>

#include "platform/win32.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

// Processor architecture numbers as the platform reports them (each machine uses some).
[[maybe_unused]] constexpr WORD kArchitectureIntel = 0;
[[maybe_unused]] constexpr WORD kArchitectureArm = 5;
[[maybe_unused]] constexpr WORD kArchitectureAmd64 = 9;
[[maybe_unused]] constexpr WORD kArchitectureArm64 = 12;
[[maybe_unused]] constexpr WORD kArchitectureUnknown = 0xFFFF;

}  // namespace

void GetSystemInfo(SYSTEM_INFO* info) {
  if (!info) return;
  // Zeroing first leaves every field this function does not set at 0, such as the processor level
  // when cpuid fails.
  std::memset(info, 0, sizeof(*info));
  long page = sysconf(_SC_PAGESIZE);
  long processors = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 on failure, and 4096 is used then. The allocation granularity copies the page
  // size.
  info->dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
  info->dwAllocationGranularity = info->dwPageSize;
  info->lpMinimumApplicationAddress = zarn::HandleFrom<LPVOID>(0x10000);
  info->lpMaximumApplicationAddress = zarn::HandleFrom<LPVOID>(
      static_cast<uintptr_t>(sizeof(void*) == 8 ? 0x7FFFFFFEFFFFull : 0x7FFEFFFFull));
  info->dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
  // The count is clamped to the mask's bit width, because shifting 1 by that many bits is
  // undefined; a full count takes all ones instead. With 4 processors the mask is 0xF.
  unsigned count = info->dwNumberOfProcessors < 8 * sizeof(DWORD_PTR)
                       ? info->dwNumberOfProcessors
                       : static_cast<unsigned>(8 * sizeof(DWORD_PTR));
  info->dwActiveProcessorMask =
      count >= 8 * sizeof(DWORD_PTR) ? ~DWORD_PTR(0) : (DWORD_PTR(1) << count) - 1;

#if defined(__x86_64__) || defined(__i386__)
  info->wProcessorArchitecture = sizeof(void*) == 8 ? kArchitectureAmd64 : kArchitectureIntel;
  info->dwProcessorType = sizeof(void*) == 8 ? PROCESSOR_AMD_X8664 : PROCESSOR_INTEL_PENTIUM;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // Leaf 1's EAX holds the stepping in bits 0-3, the model in 4-7 and the family in 8-11, with the
  // extended model and family above those. For example, 0x000906EA gives level 6 and revision
  // 0x9E0A.
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    unsigned family = (eax >> 8) & 0xF;
    unsigned model = (eax >> 4) & 0xF;
    if (family == 0xF) family += (eax >> 20) & 0xFF;
    if (family >= 6) model |= ((eax >> 16) & 0xF) << 4;
    info->wProcessorLevel = static_cast<WORD>(family);
    info->wProcessorRevision = static_cast<WORD>((model << 8) | (eax & 0xF));
  }
#elif defined(__aarch64__)
  info->wProcessorArchitecture = kArchitectureArm64;
  info->dwProcessorType = PROCESSOR_ARM;
#elif defined(__arm__)
  info->wProcessorArchitecture = kArchitectureArm;
  info->dwProcessorType = PROCESSOR_ARM;
#else
  // dwProcessorType stays 0 from the memset.
  info->wProcessorArchitecture = kArchitectureUnknown;
#endif
}
