#include "platform/system/ErrorText.h"

#include <cstring>

std::string errorText(int errnoValue)
{
    // The GNU strerror_r (C++ builds get it): it gives the text, which may or may not be in the buffer.
    char buffer[256];
    return strerror_r(errnoValue, buffer, sizeof buffer);
}

std::string failureText(std::string_view what, int errnoValue)
{
    std::string text(what);
    text += ": ";
    text += errorText(errnoValue);
    return text;
}
