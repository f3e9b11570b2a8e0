/*
 * Lines for standard output gather in one buffer and leave it through flushLocked and put; a
 * message flushes that buffer and then goes to put itself. While no member is held, put writes at
 * once; otherwise it appends to the newest held member's list, which releaseOutput writes once
 * that member is the oldest. One mutex covers deciding what is written and in which order,
 * writeMutex the writing that follows. Where both are taken, mutex comes first, and keeping to
 * that order avoids a deadlock.
 */
#include "tools/tar/Reporter.h"

#include "catalogue/ArchiverWords.h"
#include "catalogue/NameEscape.h"
#include "platform/system/FileIo.h"

#include <unistd.h>

namespace {

constexpr std::size_t flushSize = 64 * 1024;

} // namespace

Reporter::Reporter(bool prompt) : prompt(prompt) {}

void Reporter::lineAdded()
{
    if (prompt || buffer.size() >= flushSize)
        flush();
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
    buffer += archiverWords::nameEnd;
    buffer += what;
    buffer += "\r\n";
    lineAdded();
}

void Reporter::message(std::string_view text)
{
    std::string line(archiverWords::prefix);
    line += text;
    line += "\r\n";
    const std::lock_guard lock(mutex);
    flushLocked();
    put(STDERR_FILENO, std::move(line));
}

void Reporter::asideLine(std::string_view line)
{
    std::string text(line);
    text += "\r\n";
    const std::lock_guard lock(mutex);
    write({STDERR_FILENO, std::move(text)});
}

std::string Reporter::memberText(std::string_view memberName, std::string_view text)
{
    std::string line = escapedName(memberName);
    line += ": ";
    line += text;
    return line;
}

void Reporter::memberMessage(std::string_view memberName, std::string_view text)
{
    message(memberText(memberName, text));
}

void Reporter::fail(int code)
{
    const std::lock_guard lock(mutex);
    if (code > resultCode)
        resultCode = code;
}

int Reporter::result()
{
    const std::lock_guard lock(mutex);
    return resultCode;
}

int Reporter::flush()
{
    const std::lock_guard lock(mutex);
    return flushLocked();
}

int Reporter::flushLocked()
{
    if (!buffer.empty()) {
        put(STDOUT_FILENO, std::move(buffer));
        // A moved-from string has unspecified contents, so it is emptied explicitly.
        buffer.clear();
    }
    // Text that put has only queued behind a held member has not been tried yet; its error shows
    // in a later flush.
    return writeError.load();
}

void Reporter::put(int fd, std::string text)
{
    if (held.empty()) {
        const std::lock_guard writing(writeMutex);
        write({fd, std::move(text)});
    } else {
        held.back().push_back({fd, std::move(text)});
    }
}

void Reporter::write(const Write &write)
{
    int noError = 0;
    // The exchange succeeds only from 0, so a later error does not replace the first. Failures on
    // standard error are not recorded.
    if (!writeAll(write.fd, write.text.data(), write.text.size()) && write.fd == STDOUT_FILENO)
        writeError.compare_exchange_strong(noError, errno);
}

void Reporter::holdOutput()
{
    const std::lock_guard lock(mutex);
    // Lines buffered before the hold must not wait on the new member, so they go out first, or to
    // the list of the member held before it.
    flushLocked();
    held.emplace_back();
}

void Reporter::releaseOutput(std::string_view memberName, std::string_view problem)
{
    std::unique_lock lock(mutex);
    // At least one member must be held here, since front() of an empty deque is undefined.
    Writes waiting = std::move(held.front());
    held.pop_front();
    // Raises only a 0, so a fatal 2 set earlier stays.
    if (!problem.empty() && resultCode < 1)
        resultCode = 1;
    // Whatever is decided after this waits for these writes, but need not wait to be decided.
    const std::lock_guard writing(writeMutex);
    lock.unlock();
    if (!problem.empty())
        write({STDERR_FILENO, std::string(archiverWords::prefix) + memberText(memberName, problem) + "\r\n"});
    for (const Write &text : waiting)
        write(text);
}
