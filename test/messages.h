#ifndef BPTSEG_TEST_MESSAGES_H
#define BPTSEG_TEST_MESSAGES_H

#include <functional>
#include <stdexcept>
#include <string>

// Runs f and returns the text of the std::runtime_error it raises ("" if none).
inline std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

#endif
