#pragma once

#include "platform/LineMark.h"

// The marks of the output list: the archiver's errors and the program's lines of a failed step as
// errors, the archiver's warnings and the differences a compare finds as warnings. Reads the
// program's texts from the resource library.
LineMarker outputLineMarker();
