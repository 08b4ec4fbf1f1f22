#ifndef BPTSEG_STORAGE_ERRORMSG_H
#define BPTSEG_STORAGE_ERRORMSG_H

// The one way the library reports a failure: a std::runtime_error whose what()
// is exactly the given fixed text. Only the Java binding catches it.
[[noreturn]] void ErrorMsg(const char* msg);

#endif
