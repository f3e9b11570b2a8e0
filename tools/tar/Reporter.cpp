#include "tools/tar/Reporter.h"

#include "catalogue/NameEscape.h"
#include "platform/system/FileIo.h"

#include <unistd.h>

namespace {

constexpr std::size_t flushSize = 64 * 1024;
constexpr std::string_view programPrefix = "TAR.EXE: ";

} // namespace

Reporter::Reporter(bool prompt) : prompt(prompt) {}

void Reporter::lineAdded()
{
    if (prompt || buffer.size() >= flushSize)
        flush();
}

void Reporter::line(std::string_view text)
{
    buffer += text;
    buffer += "\r\n";
    lineAdded();
}

void Reporter::memberLine(std::string_view memberName)
{
    appendEscapedName(buffer, memberName);
    buffer += "\r\n";
    lineAdded();
}

void Reporter::difference(std::string_view memberName, std::string_view what)
{
    appendEscapedName(buffer, memberName);
    buffer += ": ";
    buffer += what;
    buffer += "\r\n";
    lineAdded();
}

void Reporter::message(std::string_view text)
{
    flush();
    std::string line(programPrefix);
    line += text;
    line += "\r\n";
    writeAll(STDERR_FILENO, line.data(), line.size());
}

void Reporter::memberMessage(std::string_view memberName, std::string_view text)
{
    std::string line = escapedName(memberName);
    line += ": ";
    line += text;
    message(line);
}

void Reporter::fail(int code)
{
    if (code > resultCode)
        resultCode = code;
}

bool Reporter::flush()
{
    if (buffer.empty())
        return !writeFailed;
    if (!writeAll(STDOUT_FILENO, buffer.data(), buffer.size()))
        writeFailed = true;
    buffer.clear();
    return !writeFailed;
}
