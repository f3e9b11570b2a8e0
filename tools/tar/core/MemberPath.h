#pragma once

#include <string>
#include <string_view>
#include <vector>

// Checks and pieces of a member's name on its way to the file system.

// Removes every leading "/"; true when there was one.
bool stripLeadingSlashes(std::string &name);

// True when a "/"-separated component of the name is "..".
bool hasDotDotComponent(std::string_view name);

// The name's components without empty and "." ones: "./a//b/" gives "a" and "b".
std::vector<std::string> pathComponents(std::string_view name);
