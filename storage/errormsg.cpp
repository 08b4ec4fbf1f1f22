/*
 * Throws the message as a std::runtime_error, which copies the text.
 */
#include "storage/errormsg.h"

#include <stdexcept>
#include <string>

void ErrorMsg(const char* msg) {
    throw std::runtime_error(std::string(msg));
}
