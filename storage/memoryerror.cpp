/*
 * Throws CMemoryError, which handlers for std::runtime_error also catch.
 */
#include "storage/memoryerror.h"

void MemoryErrorMsg(const char* msg) {
    throw CMemoryError(msg);
}
