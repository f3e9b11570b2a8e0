/*
 * Moves whole files in binary mode, so that CR LF and zero bytes stay as they are.
 */
#include "tests/support/TestFiles.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string readFile(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string writeFile(const fs::path &path, std::string_view bytes)
{
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    // The unnamed stream closes with this statement, so the bytes are written out before the path
    // is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}
