#include "jobs/ListFile.h"

std::string listFileName;
