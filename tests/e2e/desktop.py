"""A private desktop for one end-to-end test, and a driver for a program on it through AT-SPI.

PrivateDesktop starts Xvfb on a display of its own: a display number drawn at random far above
those other servers take, no TCP, and before it is used an X connection that must reach this
very Xvfb (the peer of the socket is its process); a display that does not answer so is given up
for another. It runs a command inside a D-Bus session bus of its own (dbus-run-session). Inside
that bus, AccessibilityBus starts the AT-SPI bus, whose socket lies in the run's own folder. Every
process of the run carries a token in its environment, so that the end of the run, also after a
failure, finds and ends exactly the processes the run made, including children that left their
parent's session (the archiver runs in a session of its own).

Driver finds controls the way assistive technology does, by role and accessible name, presses
them through their actions, types keys through the registry's synthesised keyboard, and reads
states, names and the rows of lists. Every wait has a limit and says what it waited for, and ends
at once when the program has ended.
"""
import ctypes
import os
import random
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

RUN_TOKEN_VARIABLE = 'KOBRANT_E2E_RUN'
# What a program folder holds besides Kobrant.ini; the help library may be left out.
PROGRAM_FILES = ['Kobrant', 'Kobrant.dll', 'Kobrant.hlp', 'TAR.EXE', 'TAPE.EXE']
# Displays are drawn from here, above the low numbers that desktops, xvfb-run and other tests take.
DISPLAY_NUMBERS = range(1000, 30000)
DISPLAY_ATTEMPTS = 8
XCB_LIBRARY = 'libxcb.so.1'


def missing_tools():
    """The tools a private desktop needs that this machine lacks, each named with its package."""
    missing = [tool for tool in ('Xvfb', 'dbus-run-session', 'dbus-send', 'tar') if shutil.which(tool) is None]
    try:
        ctypes.CDLL(XCB_LIBRARY)
    except OSError:
        missing.append('%s (libxcb1)' % XCB_LIBRARY)
    if not os.access('/usr/libexec/at-spi-bus-launcher', os.X_OK):
        missing.append('at-spi-bus-launcher (at-spi2-core)')
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        missing.append('pyatspi (python3-pyatspi) for %s' % sys.executable)
    return missing


# What a test ends with when this machine lacks a tool, as CTest counts a skipped test.
SKIP = 77


def status_for_missing(missing):
    """None when nothing of `missing` lacks; else, having said what lacks, the status a test ends
    with: 1 where the README's test command installed every tool (KOBRANT_REQUIRE_E2E is 1), so
    that a missing one is a failure, and SKIP anywhere else."""
    if not missing:
        return None
    if os.environ.get('KOBRANT_REQUIRE_E2E') == '1':
        print('failed: missing %s' % ', '.join(missing))
        return 1
    print('skipped: missing %s' % ', '.join(missing))
    return SKIP


def copy_program(program_source, program):
    """A new program folder `program` with the program's own files of `program_source` only: other
    tests run the build's Kobrant meanwhile, which may make and remove files of its own there."""
    shutil.rmtree(program, ignore_errors=True)
    os.makedirs(program)
    for name in PROGRAM_FILES:
        if os.path.exists(os.path.join(program_source, name)):
            shutil.copy2(os.path.join(program_source, name), program)


class StepFailed(Exception):
    pass


def processes_of_run(token):
    """The ids of the processes whose environment carries the run's token, this one left out."""
    found = []
    marker = ('%s=%s' % (RUN_TOKEN_VARIABLE, token)).encode()
    for entry in os.listdir('/proc'):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open('/proc/%s/environ' % entry, 'rb') as environ:
                if marker in environ.read().split(b'\0'):
                    found.append(int(entry))
        except OSError:
            pass  # gone already, or not ours to read
    return found


def end_processes(pids, grace=3.0):
    """SIGTERM to each, then SIGKILL to those still there after the grace period."""
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + grace
    remaining = list(pids)
    while remaining and time.monotonic() < deadline:
        remaining = [pid for pid in remaining if _alive(pid)]
        time.sleep(0.05)
    for pid in remaining:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def _alive(pid):
    try:
        with open('/proc/%d/stat' % pid) as stat:
            return stat.read().rsplit(')', 1)[1].split()[0] != 'Z'
    except OSError:
        return False


def display_server_pid(display):
    """The process id of the X server that a client connecting to `display` reaches, or None when
    no server answers there. The connection is made as every X client makes it (libxcb), so it
    takes the socket the program will take."""
    xcb = ctypes.CDLL(XCB_LIBRARY)
    xcb.xcb_connect.restype = ctypes.c_void_p
    xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
    for function in (xcb.xcb_connection_has_error, xcb.xcb_get_file_descriptor, xcb.xcb_disconnect):
        function.argtypes = [ctypes.c_void_p]
    connection = xcb.xcb_connect(display.encode(), None)
    try:
        if not connection or xcb.xcb_connection_has_error(connection):
            return None
        peer = socket.socket(fileno=os.dup(xcb.xcb_get_file_descriptor(connection)))
        try:
            credentials = peer.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize('3i'))
        finally:
            peer.close()
        return struct.unpack('3i', credentials)[0]
    finally:
        if connection:
            xcb.xcb_disconnect(connection)


class PrivateDesktop:
    """Xvfb on a display of its own and a private session bus around `command`."""

    def __init__(self, token):
        self.token = token
        self.server = None
        self.server_log = None
        self.display = None

    def start_display(self, framebuffer_folder=None):
        """Starts Xvfb on a display that answers with this Xvfb, trying other displays when one
        is taken or answers with another server. Raises StepFailed with what each try met. With
        `framebuffer_folder`, Xvfb also keeps its screen there as the file Xvfb_screen0 (XWD)."""
        tries = []
        for number in random.sample(DISPLAY_NUMBERS, DISPLAY_ATTEMPTS):
            problem = self._try_display(number, framebuffer_folder)
            if problem is None:
                return
            tries.append(':%d %s' % (number, problem))
        raise StepFailed('no display of its own for Xvfb after %d tries:\n  %s' % (len(tries), '\n  '.join(tries)))

    def _try_display(self, number, framebuffer_folder):
        """None when Xvfb runs on `number` and answers there, else what went wrong (that Xvfb is
        then ended)."""
        # -noreset: the server stays as it is when its last client goes, as the check's connection
        # and the accessibility bus launcher's do before the program comes.
        read_end, write_end = os.pipe()
        server_log = tempfile.TemporaryFile()  # what Xvfb writes, for the report of a failure
        server = subprocess.Popen(
            ['Xvfb', ':%d' % number, '-displayfd', str(write_end), '-screen', '0', '1280x1024x24', '-nolisten', 'tcp',
             '-noreset'] + (['-fbdir', framebuffer_folder] if framebuffer_folder else []),
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=server_log,
            env=dict(os.environ, **{RUN_TOKEN_VARIABLE: self.token}))
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            reported = numbers.readline().strip()
        if reported != str(number):
            problem = 'did not start'
        else:
            answering = display_server_pid(':%d' % number)
            if answering == server.pid:
                self.server, self.server_log, self.display = server, server_log, ':%d' % number
                return None
            problem = ('does not answer' if answering is None else
                       'answers with another server (pid %d, not %d)' % (answering, server.pid))
        end_processes([server.pid])
        server.wait()
        server_log.seek(0)
        written = server_log.read().decode(errors='replace').strip()
        server_log.close()
        return problem + (' (Xvfb wrote: %s)' % written.replace('\n', ' | ') if written else '')

    def run_in_session_bus(self, command, timeout):
        environment = dict(os.environ, DISPLAY=self.display, **{RUN_TOKEN_VARIABLE: self.token})
        for variable in ('WAYLAND_DISPLAY', 'DBUS_SESSION_BUS_ADDRESS', 'AT_SPI_BUS_ADDRESS', 'QT_QPA_PLATFORM'):
            environment.pop(variable, None)
        try:
            status = subprocess.run(['dbus-run-session', '--'] + command, env=environment, timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            print('FAILED: the test did not end within %d s' % timeout, file=sys.stderr)
            status = 1
        if status != 0:
            print('--- the display %s: %s' % (self.display, self.display_state()), file=sys.stderr)
        return status

    def display_state(self):
        """Whether the Xvfb still runs and answers on its display, and what it wrote."""
        if self.server.poll() is not None:
            state = 'Xvfb (pid %d) ended with %d' % (self.server.pid, self.server.returncode)
        else:
            answering = display_server_pid(self.display)
            state = 'Xvfb (pid %d) runs and %s' % (self.server.pid, 'answers' if answering == self.server.pid else
                                                  'does not answer' if answering is None else
                                                  'another server (pid %d) answers' % answering)
        self.server_log.seek(0)
        written = self.server_log.read().decode(errors='replace').strip()
        return state + ('; it wrote:\n' + written if written else '; it wrote nothing')

    def stop(self):
        end_processes(processes_of_run(self.token))
        if self.server is not None:
            self.server.wait()
            self.server_log.close()


class AccessibilityBus:
    """The AT-SPI bus of the session bus this process runs in, with its socket in a runtime folder
    of its own below `work`: the launcher would otherwise put it in ~/.cache/at-spi, where every
    other run of the same user puts theirs. The program and the harness find it through the
    private session bus (AT_SPI_BUS_ADDRESS is not set: Qt 6.4 then never starts its bridge)."""

    def __init__(self, work):
        self.runtime = os.path.join(work, 'accessibility-runtime')
        self.launcher = None

    def start(self):
        os.makedirs(self.runtime, mode=0o700)
        self.launcher = subprocess.Popen(['/usr/libexec/at-spi-bus-launcher', '--launch-immediately'],
                                         env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            found = subprocess.run(['dbus-send', '--session', '--print-reply', '--dest=org.a11y.Bus', '/org/a11y/bus',
                                    'org.a11y.Bus.GetAddress'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if found.returncode == 0:
                return
            if self.launcher.poll() is not None:
                raise StepFailed('the AT-SPI bus launcher ended with %d' % self.launcher.returncode)
            time.sleep(0.1)
        raise StepFailed('the AT-SPI bus did not start')

    def stop(self):
        if self.launcher is not None:
            end_processes([self.launcher.pid])
            self.launcher.wait()


class Driver:
    """Drives one running program through its accessible objects."""

    KEYS = {'Down': 0xff54, 'Up': 0xff52, 'Right': 0xff53, 'Left': 0xff51, 'Home': 0xff50, 'Return': 0xff0d}

    def __init__(self, pyatspi, process):
        """`process` is the program's subprocess.Popen: a wait ends as soon as it has ended."""
        self.pyatspi = pyatspi
        self.process = process
        self.pid = process.pid
        self.application = self.wait_for(lambda: self._find_application(), 'the program on the accessibility bus', 60)

    def _find_application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            try:
                if application is not None and application.get_process_id() == self.pid:
                    return application
            except Exception:
                continue
        return None

    def wait_for(self, probe, what, timeout=15):
        deadline = time.monotonic() + timeout
        last_error = None
        while True:
            try:
                value = probe()
                if value:
                    return value
            except Exception as error:  # an object that went away while it was read: try again
                last_error = error
            if self.process.poll() is not None:
                raise StepFailed('the program (pid %d) ended with %d while waiting for %s'
                                   % (self.pid, self.process.returncode, what))
            if time.monotonic() > deadline:
                raise StepFailed('waited %g s for %s%s' % (timeout, what,
                                                          ' (last error: %s)' % last_error if last_error else ''))
            time.sleep(0.05)

    # Finding controls.

    def find(self, role, name, within=None, showing=True):
        """The control of `role` whose accessible name is `name` (or starts with it, for a name ending in '*')."""
        def matches(candidate):
            if candidate is None or candidate.getRoleName() != role:
                return False
            if name.endswith('*'):
                if not candidate.name.startswith(name[:-1]):
                    return False
            elif candidate.name != name:
                return False
            return not showing or self.has_state(candidate, 'showing')
        return self.pyatspi.findDescendant(within or self.application, matches)

    def control(self, role, name, within=None, timeout=15):
        return self.wait_for(lambda: self.find(role, name, within), '%s "%s"' % (role, name), timeout)

    def window(self, title, timeout=15):
        """A top-level window of the program by its title (a prefix when it ends in '*')."""
        def find_window():
            for index in range(self.application.childCount):
                window = self.application.getChildAtIndex(index)
                if window is None or not self.has_state(window, 'showing'):
                    continue
                if window.name == title or (title.endswith('*') and window.name.startswith(title[:-1])):
                    return window
            return None
        return self.wait_for(find_window, 'the window "%s"' % title, timeout)

    def has_state(self, accessible, state):
        accessible.clear_cache()
        return getattr(self.pyatspi, 'STATE_' + state.upper().replace(' ', '_')) in accessible.getState().getStates()

    def states(self, accessible):
        accessible.clear_cache()
        return sorted(self.pyatspi.stateToString(state) for state in accessible.getState().getStates())

    # Acting as the user.

    def press(self, role, name, within=None):
        button = self.control(role, name, within)
        self.wait_for(lambda: self.has_state(button, 'enabled'), '%s "%s" to be enabled' % (role, name))
        button.queryAction().doAction(0)
        return button

    def set_text(self, name, text, within=None):
        field = self.control('text', name, within)
        field.queryEditableText().setTextContents(text)
        self.wait_for(lambda: field.queryText().getText(0, -1) == text, 'the field "%s" to hold %r' % (name, text))

    def focus(self, accessible):
        """Gives `accessible` the keyboard focus. A list or tree that manages its rows shows the
        focus on its current row only, which it may not have yet: it is not waited for."""
        accessible.queryComponent().grabFocus()
        if not self.has_state(accessible, 'manages descendants'):
            self.wait_for(lambda: self.has_state(accessible, 'focused'), 'the focus on "%s"' % accessible.name)

    def key(self, name):
        self.pyatspi.Registry.generateKeyboardEvent(self.KEYS[name], None, self.pyatspi.KEY_SYM)

    # Reading.

    def rows(self, listing):
        """The names of the rows a list or tree shows, in order. Rows that go while they are read
        (a job empties its output list when it starts) make it read them again."""
        def read():
            listing.clear_cache()
            names = []
            for index in range(listing.childCount):
                row = listing.getChildAtIndex(index)
                if row is not None and row.getRoleName() in ('list item', 'table cell', 'tree item'):
                    names.append(row.name)
            return names
        return self.read(read, 'the rows of "%s"' % listing.name)

    def read(self, reader, what, timeout=15):
        """What `reader` gives, read again while objects go away under it."""
        return self.wait_for(lambda: (reader(),), 'a complete read of %s' % what, timeout)[0]

    def row(self, listing, name):
        listing.clear_cache()
        for index in range(listing.childCount):
            row = listing.getChildAtIndex(index)
            if row is not None and row.name == name and row.getRoleName() in ('list item', 'table cell', 'tree item'):
                return row
        return None

    def focused_row(self, listing):
        """The row with the keyboard focus and its position among the rows, or (None, None)."""
        listing.clear_cache()
        position = 0
        for index in range(listing.childCount):
            row = listing.getChildAtIndex(index)
            if row is None or row.getRoleName() not in ('list item', 'table cell', 'tree item'):
                continue
            if self.has_state(row, 'focused'):
                return row, position
            position += 1
        return None, None

    def dump(self, out=sys.stderr):
        """The program's accessible tree, a line per object, for a failure's report."""
        def walk(accessible, depth):
            try:
                accessible.clear_cache()
                described = ' (%s)' % accessible.description if accessible.description else ''
                print('%s%s "%s"%s [%s]' % ('  ' * depth, accessible.getRoleName(), accessible.name, described,
                                             ', '.join(self.states(accessible))), file=out)
                count = accessible.childCount
            except Exception as error:
                print('%s(unreadable: %s)' % ('  ' * depth, error), file=out)
                return
            for index in range(min(count, 200)):
                walk(accessible.getChildAtIndex(index), depth + 1)
            if count > 200:
                print('%s... %d more' % ('  ' * (depth + 1), count - 200), file=out)
        walk(self.application, 0)
