#ifndef BPTSEG_STORAGE_MEMORYERROR_H
#define BPTSEG_STORAGE_MEMORYERROR_H

#include <stdexcept>

// A failure to obtain memory. It is raised like every other failure, a
// std::runtime_error whose what() is the library's fixed text, so that a
// catcher of std::runtime_error sees exactly what it always saw; its own type
// lets the Java binding report it as OutOfMemoryError rather than as a
// RuntimeException. Every checked allocation of the storages, the engine and
// the tree that finds no memory raises it through MemoryErrorMsg.
class CMemoryError : public std::runtime_error {
public:
    explicit CMemoryError(const char* msg) : std::runtime_error(msg) {}
};

// Raises CMemoryError with exactly the given text.
[[noreturn]] void MemoryErrorMsg(const char* msg);

#endif
