#pragma once

#include <string>
#include <string_view>

// The system's text for an errno value, as strerror gives it ("No such file or directory"), but
// safe on any thread.
std::string errorText(int errnoValue);

// "what: text of errnoValue", the form of every message about a failed call
// ("Cannot open: No such file or directory").
std::string failureText(std::string_view what, int errnoValue);
