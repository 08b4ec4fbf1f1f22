#ifndef BPTSEG_BENCH_MEMORY_H
#define BPTSEG_BENCH_MEMORY_H

#include <cstddef>

// Resident memory of this process, from /proc/self/status, in bytes.
std::size_t residentBytes();      // VmRSS
std::size_t peakResidentBytes();  // VmHWM
// Restarts the peak counter at the current resident size (Linux clear_refs 5)
// and hands freed heap pages back to the system first, so that the next
// reading shows what a phase itself takes.
void resetPeakResident();

#endif
