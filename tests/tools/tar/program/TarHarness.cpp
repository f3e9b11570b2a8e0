/*
 * Starts commands as child processes for the tests and turns what they leave behind into text that
 * can be compared. Every command passes through run(), which spawns it, captures its two output
 * streams in temporary files and reads them back once it has exited. The wrappers for TAR.EXE,
 * python3 and the shell add arguments, environment settings or checks of the result around that
 * call. A scratch directory gives a test a tree of its own, and snapshot() reduces a tree to a map
 * of lines that differences() compares.
 */
#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <sstream>

extern char **environ;

namespace tarharness {

namespace fs = std::filesystem;

RunOptions inDirectory(const fs::path &directory)
{
    RunOptions options;
    options.directory = directory;
    return options;
}

std::vector<std::string> withoutProc(const std::vector<std::string> &arguments)
{
    // The shell's descriptor folder, which the command inherits with the shell's process id.
    std::vector<std::string> wrapped{"unshare",
                                     "--mount",
                                     "--propagation",
                                     "private",
                                     "sh",
                                     "-c",
                                     "mount -t tmpfs none /proc/$$/fd && exec \"$0\" \"$@\""};
    // After the script, sh -c takes the next word as $0 and the rest as $@, so exec "$0" "$@"
    // rebuilds the command with its word boundaries intact. The exec keeps the process id, so the
    // mount made for $$ covers the command's own descriptor folder; the private propagation keeps
    // it out of the caller's namespace.
    wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
    return wrapped;
}

bool procCanBeHidden()
{
    // Probed once per process, then remembered. The arguments are already wrapped, so the options
    // leave withoutProc unset; a refused mount ends the && chain with a nonzero code, which counts
    // as no.
    static const bool possible = [] {
        RunOptions options;
        const RunResult result = run(withoutProc({"sh", "-c", "test ! -e /proc/self/fd/0"}), options);
        return result.code == 0;
    }();
    return possible;
}

RunResult run(const std::vector<std::string> &commandArguments, const RunOptions &options)
{
    const std::vector<std::string> arguments = options.withoutProc ? withoutProc(commandArguments) : commandArguments;
    static int counter = 0;
    // Process id and counter keep the captures of concurrent test programs and successive runs
    // apart. Files instead of pipes let the child write any amount without blocking while nobody
    // reads.
    const fs::path capture =
        fs::temp_directory_path() / ("tar-harness-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    const fs::path outPath = capture.string() + ".out";
    const fs::path errPath = capture.string() + ".err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order added: a relative input path is opened before the change of
    // directory, so it resolves against the caller's directory, not options.directory.
    posix_spawn_file_actions_addopen(&actions, 0, options.input.empty() ? "/dev/null" : options.input.c_str(), O_RDONLY,
                                     0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, fs::absolute(options.directory).c_str());

    std::vector<std::string> environment;
    for (char **variable = environ; *variable != nullptr; ++variable) {
        const std::string_view inherited(*variable);
        // The "=" is part of the comparison, so that a setting for TAR replaces TAR=x but leaves
        // TARGET=x alone.
        const auto replaced = [&](const auto &setting) { return inherited.starts_with(setting.first + "="); };
        if (std::none_of(options.environment.begin(), options.environment.end(), replaced))
            environment.emplace_back(inherited);
    }
    for (const auto &[name, value] : options.environment)
        environment.push_back(name + "=" + value);
    // The pointers are taken only after the strings are complete: growing the vector afterwards
    // could move them and leave envp dangling. The same holds for argv and argumentCopies, which
    // exist because argv needs writable characters.
    std::vector<char *> envp;
    for (std::string &variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> argumentCopies = arguments;
    std::vector<char *> argv;
    for (std::string &argument : argumentCopies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    RunResult result;
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself. The result then keeps its code of -1, which no
    // finished command yields.
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << arguments[0];
        return result;
    }
    // The process's read count is still there while it waits to be reaped.
    siginfo_t exited{};
    // WNOWAIT leaves the child a zombie, so its /proc entry lasts until waitpid below collects it.
    if (waitid(P_PID, static_cast<id_t>(child), &exited, WEXITED | WNOWAIT) == 0) {
        std::istringstream io(readFile("/proc/" + std::to_string(child) + "/io"));
        // Reads "key: value" lines until the rchar one: "rchar: 5120" leaves 5120 in bytesRead.
        // For another key, or a number that does not parse, the value is reset, so that it stays
        // empty unless a count was really read.
        for (std::string key; io >> key;) {
            if (key == "rchar:" && io >> result.bytesRead.emplace())
                break;
            result.bytesRead.reset();
            io.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return result;
}

std::string tarExePath()
{
    return std::string(KOBRANT_PROGRAM_DIR) + "/TAR.EXE";
}

RunResult tarExe(const std::vector<std::string> &arguments, const RunOptions &options)
{
    std::vector<std::string> all{tarExePath()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // A sanitizer's report must not pass for one of the archiver's own result codes.
    RunOptions withSanitizerCode = options;
    withSanitizerCode.environment.emplace_back("ASAN_OPTIONS", "exitcode=99:detect_leaks=1");
    withSanitizerCode.environment.emplace_back("UBSAN_OPTIONS", "halt_on_error=1:exitcode=99");
    const RunResult result = run(all, withSanitizerCode);
    // The text is searched as well as the code, since a report could come from a process whose
    // exit code is not the one seen here.
    EXPECT_NE(result.code, 99) << result.err;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("runtime error"), std::string::npos) << result.err;
    return result;
}

void python(const std::string &script, const std::vector<std::string> &arguments, const fs::path &directory)
{
    // The prelude ends in a newline, so the script starts on a line of its own. With -c, python3
    // puts "-c" in sys.argv[0], and the arguments begin at sys.argv[1].
    std::vector<std::string> all{"python3", "-c", std::string(pythonPrelude) + script};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const RunResult result = run(all, inDirectory(directory));
    // A fatal assertion returns from this helper only; the calling test goes on unless it checks
    // for the failure itself.
    ASSERT_EQ(result.code, 0) << result.err;
}

void shell(const std::string &command, const fs::path &directory)
{
    const RunResult result = run({"sh", "-c", command}, inDirectory(directory));
    ASSERT_EQ(result.code, 0) << command << "\n" << result.err;
}

ScratchDirectory::ScratchDirectory()
{
    std::string pattern = (fs::temp_directory_path() / "tar-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    // mkdtemp has replaced the X characters in place, so pattern now holds the real name.
    root = pattern;
}

ScratchDirectory::~ScratchDirectory()
{
    // Extracted read-only directories would stop the removal.
    std::error_code ignored;
    // A directory is visited before the iterator descends into it, so the added permissions are
    // there when increment() opens it. Symbolic links are left out because is_directory() follows
    // them and the change would reach the target. The error_code overloads keep failures here from
    // throwing out of the destructor.
    for (auto entry = fs::recursive_directory_iterator(root, ignored); entry != fs::recursive_directory_iterator();
         entry.increment(ignored))
        if (entry->is_directory(ignored) && !entry->is_symlink(ignored))
            fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
}

fs::path ScratchDirectory::make(const std::string &name) const
{
    fs::create_directories(root / name);
    return root / name;
}

namespace {

std::string typeOf(const struct stat &status)
{
    switch (status.st_mode & S_IFMT) {
    case S_IFREG:
        return "file";
    case S_IFDIR:
        return "dir";
    case S_IFLNK:
        return "symlink";
    case S_IFIFO:
        return "fifo";
    case S_IFCHR:
        return "char";
    case S_IFBLK:
        return "block";
    default:
        return "other";
    }
}

// Escapes everything but printable ASCII, so that an entry stays on one line: a newline becomes
// \x0a. The backslash is escaped too, or a name spelling out \x0a would look the same as one
// holding a newline.
std::string printable(const std::string &bytes)
{
    std::string text;
    // Unsigned, so that a byte such as 0xe9 prints as \xe9 and is not sign-extended past the
    // buffer's size.
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            text.push_back(static_cast<char>(c));
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            text += escape;
        }
    }
    return text;
}

} // namespace

TreeSnapshot snapshot(const fs::path &top, const std::set<std::string> &ignoreTimes)
{
    TreeSnapshot tree;
    // Maps device and inode to the first name met for a file. That name gets the full line, later
    // ones only refer to it; a file whose other links lie outside the tree is described in full.
    std::map<std::pair<dev_t, ino_t>, std::string> firstNames;
    for (auto entry = fs::recursive_directory_iterator(top); entry != fs::recursive_directory_iterator(); ++entry) {
        const std::string name = fs::relative(entry->path(), top).string();
        struct stat status = {};
        lstat(entry->path().c_str(), &status);
        std::ostringstream line;
        line << typeOf(status) << " mode " << std::oct << (status.st_mode & 07777) << std::dec << " owner "
             << status.st_uid << ":" << status.st_gid;
        // Directories are excluded because their link count can exceed one without any hard link.
        if (!S_ISDIR(status.st_mode) && !S_ISLNK(status.st_mode) && status.st_nlink > 1) {
            const auto [first, added] = firstNames.try_emplace({status.st_dev, status.st_ino}, name);
            if (!added) {
                tree[printable(name)] = "hard link to " + printable(first->second);
                continue;
            }
        }
        if (!ignoreTimes.contains(name))
            line << " mtime " << status.st_mtim.tv_sec << "." << status.st_mtim.tv_nsec;
        if (S_ISREG(status.st_mode)) {
            const std::string contents = readFile(entry->path());
            // Up to 64 bytes are shown as they are, longer contents as a hash. std::hash promises
            // equal values only within one run of a program, so snapshots are for comparing in the
            // same process, not for storing.
            line << " size " << status.st_size << " contents "
                 << (contents.size() <= 64 ? printable(contents) : std::to_string(std::hash<std::string>()(contents)));
        } else if (S_ISLNK(status.st_mode)) {
            line << " -> " << printable(fs::read_symlink(entry->path()).string());
        } else if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
            line << " device " << status.st_rdev;
        }
        tree[printable(name)] = line.str();
    }
    return tree;
}

std::string differences(const TreeSnapshot &expected, const TreeSnapshot &actual)
{
    std::string text;
    // The first pass finds entries missing or changed, the second those only in actual; both
    // follow the maps' name order.
    for (const auto &[name, line] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end())
            text += "missing: " + name + " (" + line + ")\n";
        else if (found->second != line)
            text += "differs: " + name + "\n  expected " + line + "\n  actual   " + found->second + "\n";
    }
    for (const auto &[name, line] : actual)
        if (!expected.contains(name))
            text += "extra: " + name + " (" + line + ")\n";
    return text;
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Removes a single CR, so "a\r\r\n" gives "a\r". A last line without an end is kept, and
        // empty text gives no lines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        result.push_back(line);
    }
    return result;
}

bool allLinesEndInCrLf(const std::string &text)
{
    // Checks each LF for a CR before it; a LF at position 0 has none. The final test catches an
    // unfinished last line: "a\r\nb" passes the loop but ends in "b". Empty text counts as true.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        if (at == 0 || text[at - 1] != '\r')
            return false;
    return text.empty() || text.back() == '\n';
}

// member() sets the size from the data because addfile() copies just ti.size bytes. The fixed
// default time and owner keep archives from depending on when and by whom a test is run.
const char *const pythonPrelude = R"PY(
import io, os, sys, tarfile
def member(t, name, data=b'', mode=0o644, mtime=1700000000, kind=tarfile.REGTYPE, link='', uid=0, gid=0,
           uname='root', gname='root', pax=None):
    ti = tarfile.TarInfo(name)
    ti.type = kind; ti.mode = mode; ti.mtime = mtime; ti.linkname = link
    ti.uid = uid; ti.gid = gid; ti.uname = uname; ti.gname = gname
    if pax:
        ti.pax_headers = pax
    if kind in (tarfile.REGTYPE, tarfile.AREGTYPE):
        ti.size = len(data)
        t.addfile(ti, io.BytesIO(data))
    else:
        t.addfile(ti)
FORMATS = {'ustar': tarfile.USTAR_FORMAT, 'gnu': tarfile.GNU_FORMAT, 'pax': tarfile.PAX_FORMAT}
)PY";

} // namespace tarharness
