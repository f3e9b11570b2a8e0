#!/usr/bin/env python3
"""From start to a browsable tree: the real `Kobrant CATALOGUE` beside GNU tar listing the archive.

The archive holds --members members, 5% of them directories in six levels (six folders to a
folder, filled level by level), each directory with 19 files of up to 300 bytes, written header by
header straight into the work folder. TAR.EXE -t -R writes its catalogue.

  tar -tvf   GNU tar listing the archive to /dev/null: what an archive manager must read at least
             before a user can browse the archive; its peak memory from the kernel (ru_maxrss)
  Kobrant    a copy of the build's program folder started as `Kobrant CATALOGUE` on a private Xvfb
             with a private session and accessibility bus; timed from the start of the process until
             the browser shows the tree and is idle, as seen from outside through AT-SPI, polled every
             10 ms: the tree "Catalogue tree" showing with rows, the text "Loading the catalogue" not
             showing and "Load catalogue" enabled again (the browser enables it last, once the tree
             is filled). The three are found once, by a walk of the browser window that never enters
             a tree or a list, so that each poll asks three states and a row count, whatever the size
             of the catalogue. Peak memory is the process's VmHWM read from /proc/PID/status at that
             moment, before it is ended. The time includes the program's start, its registration on
             the accessibility bus and the polling's latency.
  frame      the check from outside of that time: Xvfb keeps its screen in a file, read every 10 ms
             and summed up (CRC-32) with the time; the first frame after which the screen shows only
             what it shows in the second after the tree was seen browsable is the first frame drawn
             with the rows, from the start of the process.

Each time is the best of --repeat runs, the memory the highest. The ratio is Kobrant's time over
GNU tar's. The archive and its catalogue stay in --work (made again when their parameters change).
--catalogue FILE starts Kobrant on FILE instead (a catalogue written by kobrant_catalogue_generate,
which needs no archive) and leaves GNU tar out.
Needs Debian's python3 with python3-pyatspi, Xvfb, dbus-run-session and at-spi2-core; ends with 77
when one is missing.
"""
import argparse
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import threading
import uuid
import zlib

sys.dont_write_bytecode = True  # nothing of the run is left in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tests', 'e2e'))
sys.path.insert(0, os.path.join(HERE, '..', 'support'))
import desktop  # noqa: E402
from bench_support import add_startup_options, clean_work, ustar_header  # noqa: E402

SKIP = 77
TARGET_SECONDS = 1.5
TARGET_MEGABYTES = 250
FILES_PER_FOLDER = 19      # 1 directory in 20 members
BRANCHING = 6
LEVELS = 6
POLL_SECONDS = 0.01




# The data.

def folders(count):
    """`count` folder paths, filled level by level up to LEVELS deep, in the order of their names."""
    found, level = [], [()]
    for _ in range(LEVELS):
        level = [parent + (child,) for parent in level for child in range(BRANCHING)]
        found += level[:count - len(found)]
        if len(found) == count:
            break
    return sorted(found)


def write_archive(path, members):
    payload = b'x' * 300
    number = 0
    with open(path, 'wb', buffering=1 << 20) as out:
        for folder in folders(max(1, members // (FILES_PER_FOLDER + 1))):
            name = '/'.join('level%d-folder%d' % (depth + 1, child) for depth, child in enumerate(folder))
            out.write(ustar_header(name.encode() + b'/', 0, b'5', 0o755))
            for index in range(FILES_PER_FOLDER):
                number += 1
                size = number * 37 % 301
                out.write(ustar_header(('%s/file%02d.txt' % (name, index)).encode(), size))
                out.write(payload[:size] + b'\0' * (-size % 512))
        out.write(b'\0' * 10240)


def prepared_data(work, tar_exe, members):
    """The archive and its catalogue in `work`, made again only when missing or made otherwise."""
    stamp_path = os.path.join(work, 'stamp.json')
    with open(tar_exe, 'rb') as program:
        stamp = {'members': members, 'layout': [FILES_PER_FOLDER, BRANCHING, LEVELS],
                 'tar_exe': hashlib.sha256(program.read()).hexdigest()}
    archive, catalogue = os.path.join(work, 'archive.tar'), os.path.join(work, 'archive.dir')
    try:
        with open(stamp_path) as existing:
            if json.load(existing) == stamp and os.path.exists(archive) and os.path.exists(catalogue):
                return archive, catalogue
    except (OSError, ValueError):
        pass
    os.makedirs(work, exist_ok=True)
    start = time.perf_counter()
    write_archive(archive, members)
    with open(catalogue, 'wb') as out:
        subprocess.run([tar_exe, '-t', '-R', '-f', archive], stdout=out, check=True)
    print('made %d members (%d MB) and the catalogue (%d MB) in %.1f s' % (
        members, os.path.getsize(archive) >> 20, os.path.getsize(catalogue) >> 20, time.perf_counter() - start),
        file=sys.stderr)
    with open(stamp_path, 'w') as out:
        json.dump(stamp, out)
    return archive, catalogue


def gnu_tar_listing(archive):
    """Seconds and peak megabytes of `tar -tvf archive`."""
    start = time.perf_counter()
    with open(os.devnull, 'wb') as nowhere:
        process = subprocess.Popen(['tar', '-tvf', archive], stdout=nowhere)
        _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit('tar -tvf failed')
    return elapsed, usage.ru_maxrss / 1024


# Kobrant, inside the private session bus.

def peak_megabytes(pid):
    with open('/proc/%d/status' % pid) as status:
        for line in status:
            if line.startswith('VmHWM:'):
                return int(line.split()[1]) / 1024
    raise desktop.StepFailed('no VmHWM for %d' % pid)


# The controls that tell the browser's state; a walk into a tree or a list would ask for its rows.
ROW_HOLDERS = ('tree', 'tree table', 'table', 'list', 'list box')


class BrowserState:
    """The browser's tree, its loading text and its load button, found once; each question then
    asks a few states over the bus, whatever the catalogue holds."""

    def __init__(self, ui):
        self.ui = ui
        self.tree = self.loading = self.load = None
        self.preview = None

    def _find_controls(self):
        browser = None
        for index in range(self.ui.application.childCount):
            window = self.ui.application.getChildAtIndex(index)
            if window is not None and window.name.startswith('Catalogue') and self.ui.has_state(window, 'showing'):
                browser = window
        if browser is None:
            return False
        pending = [browser]
        while pending:
            accessible = pending.pop()
            for index in range(accessible.childCount):
                child = accessible.getChildAtIndex(index)
                if child is None:
                    continue
                role, name = child.getRoleName(), child.name
                if role == 'tree' and name == 'Catalogue tree':
                    self.tree = child
                elif role == 'tree' and name == 'Catalogue tree listed so far':
                    self.preview = child
                elif role == 'label' and name == 'Loading the catalogue':
                    self.loading = child
                elif role == 'push button' and name.startswith('Load catalogue'):
                    self.load = child
                if role not in ROW_HOLDERS:
                    pending.append(child)
        return None not in (self.tree, self.loading, self.load)

    def rows_shown(self):
        """Whether the browser shows rows of a catalogue in a tree, whether or not it still loads: in its
        own, or in the one of the folders listed so far while an archive is listed."""
        # The walk is made again until it has found the tree of the folders listed so far, which
        # the accessibility bus may show only once it is shown.
        if (None in (self.tree, self.loading, self.load) or self.preview is None) and not self._find_controls() \
                and self.tree is None:
            return False
        for tree in (self.tree, self.preview):
            if tree is not None and self.ui.has_state(tree, 'showing'):
                tree.clear_cache()
                if tree.queryTable().nRows > 0:
                    return True
        return False

    def browsable(self):
        """Whether the browser shows the tree of the catalogue and has finished loading it."""
        if None in (self.tree, self.loading, self.load) and not self._find_controls():
            return False
        if not self.ui.has_state(self.tree, 'showing') or self.ui.has_state(self.loading, 'showing'):
            return False
        self.tree.clear_cache()
        return self.tree.queryTable().nRows > 0 and self.ui.has_state(self.load, 'enabled')


class FrameWatch:
    """The screen of Xvfb, kept in a file, summed up every POLL_SECONDS with the time it was read."""

    def __init__(self, screen_file):
        self.screen_file = screen_file
        self.frames = []
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()

    def _watch(self):
        with open(self.screen_file, 'rb') as screen:
            while not self.stopping.is_set():
                screen.seek(0)
                self.frames.append((time.perf_counter(), zlib.crc32(screen.read())))
                time.sleep(POLL_SECONDS)

    def first_final_frame(self, since, final_from):
        """Stops; the time of the first frame read after `since` from which on the screen shows only
        what it shows from `final_from` on (a cursor that blinks gives two such frames)."""
        self.stopping.set()
        self.thread.join()
        final = {crc for moment, crc in self.frames if moment >= final_from}
        first = None
        for moment, crc in self.frames:
            if moment < since:
                continue
            if crc not in final:
                first = None
            elif first is None:
                first = moment
        return first


def poll(probe, what, deadline, process):
    while True:
        try:
            value = probe()
            if value:
                return value
        except Exception:
            pass  # an object that went away while it was read
        if process.poll() is not None:
            raise desktop.StepFailed('Kobrant ended with %d before a %s' % (process.returncode, what))
        if time.monotonic() > deadline:
            raise desktop.StepFailed('no %s within the time limit' % what)
        time.sleep(POLL_SECONDS)


def one_start(pyatspi, work, program, catalogue, limit, screen_file, list_archive=False):
    """Kobrant started on `catalogue` until its tree is browsable: the seconds to that, the peak
    megabytes then, the seconds to the first frame drawn with the rows and to the first rows shown.
    With `list_archive`, `catalogue` is an archive: the times run from the press on Yes in the
    question whether to list it."""
    environment = dict(os.environ, TMPDIR=os.path.join(work, 'tmp'), HOME=os.path.join(work, 'home'),
                       XDG_CONFIG_HOME=os.path.join(work, 'home', '.config'),
                       XDG_RUNTIME_DIR=os.path.join(work, 'runtime'), QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1',
                       QT_ACCESSIBILITY='1')
    deadline = time.monotonic() + limit
    frames = FrameWatch(screen_file)
    start = time.perf_counter()
    log = open(os.path.join(work, 'kobrant.log'), 'w+b')
    process = subprocess.Popen([os.path.join(program, 'Kobrant'), catalogue], env=environment, stdout=log,
                               stderr=subprocess.STDOUT, cwd='/')
    try:
        ui = desktop.Driver(pyatspi, process)
        if list_archive:
            ui.press('push button', 'Yes')
            start = time.perf_counter()
        state = BrowserState(ui)
        poll(state.rows_shown, 'first rows', deadline, process)
        first_rows = time.perf_counter()
        poll(state.browsable, 'browsable tree', deadline, process)
        seen = time.perf_counter()
        memory = peak_megabytes(process.pid)
        time.sleep(1.0)
        frame = frames.first_final_frame(start, seen)
    except desktop.StepFailed:
        log.seek(0)
        status = process.poll()
        print('Kobrant %s and wrote:' % ('runs' if status is None else 'ended with %d' % status), file=sys.stderr)
        sys.stderr.write(log.read().decode(errors='replace'))
        raise
    finally:
        frames.stopping.set()
        desktop.end_processes([process.pid], grace=10)
        process.wait()
    return seen - start, memory, None if frame is None else frame - start, first_rows - start


def runs_on_bus(work, result_name, make_runs):
    """Runs `make_runs(pyatspi)` with a private accessibility bus and writes the runs it gives to
    `result_name` in `work`; 1 when a step failed."""
    import pyatspi
    bus = desktop.AccessibilityBus(work)
    try:
        bus.start()
        runs = make_runs(pyatspi)
    except desktop.StepFailed as error:
        print('FAILED: %s' % error, file=sys.stderr)
        return 1
    finally:
        bus.stop()
    with open(os.path.join(work, result_name), 'w') as out:
        json.dump(runs, out)
    return 0


def inner(work, program, catalogue, repeat, limit, screen_file, list_archive=False):
    def make_runs(pyatspi):
        runs = []
        for _ in range(repeat):
            if list_archive:
                # Each run makes the catalogue anew.
                made = os.path.splitext(catalogue)[0] + '.dir'
                if os.path.exists(made):
                    os.unlink(made)
            runs.append(one_start(pyatspi, work, program, catalogue, limit, screen_file, list_archive))
        return runs
    return runs_on_bus(work, 'kobrant.json', make_runs)


def kobrant_starts(work, program_source, catalogue, repeat, limit, list_archive=False):
    program = os.path.join(work, 'program')
    desktop.copy_program(program_source, program)
    for folder in ('tmp', 'home'):
        os.makedirs(os.path.join(work, folder), exist_ok=True)
    # The accessibility bus of a start before has ended; its folder is made anew.
    shutil.rmtree(os.path.join(work, 'accessibility-runtime'), ignore_errors=True)
    os.makedirs(os.path.join(work, 'runtime'), mode=0o700, exist_ok=True)
    private = desktop.PrivateDesktop(uuid.uuid4().hex)
    screen_folder = os.path.join(work, 'screen')
    os.makedirs(screen_folder, exist_ok=True)
    try:
        private.start_display(screen_folder)
        status = private.run_in_session_bus(
            [sys.executable, os.path.abspath(__file__), '--inner', work, '--program-dir', program,
             '--catalogue', catalogue, '--repeat', str(repeat), '--limit', str(limit),
             '--screen-file', os.path.join(screen_folder, 'Xvfb_screen0')] + (['--list-archive'] if list_archive else []),
            repeat * (limit + 15) + 30)
    finally:
        private.stop()
    if status != 0:
        sys.exit('starting Kobrant failed')
    with open(os.path.join(work, 'kobrant.json')) as runs:
        return json.load(runs)


# A peer archive manager, timed from outside as Kobrant is.

def peer_rows(ui):
    """Whether a window of the peer shows a tree or table with rows; the walk stops at each one."""
    pending = [ui.application]
    while pending:
        accessible = pending.pop()
        for index in range(accessible.childCount):
            child = accessible.getChildAtIndex(index)
            if child is None:
                continue
            if child.getRoleName() in ROW_HOLDERS:
                if ui.has_state(child, 'showing') and child.queryTable().nRows > 0:
                    return True
            else:
                pending.append(child)
    return False


def one_peer_start(pyatspi, work, command, limit):
    """Seconds from the start of `command` (a peer and the archive) until one of its windows shows rows."""
    environment = dict(os.environ, HOME=os.path.join(work, 'home'), XDG_CONFIG_HOME=os.path.join(work, 'home', '.config'),
                       XDG_RUNTIME_DIR=os.path.join(work, 'runtime'), QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1',
                       QT_ACCESSIBILITY='1', GTK_A11Y='atspi', NO_AT_BRIDGE='0')
    deadline = time.monotonic() + limit
    log = open(os.path.join(work, 'peer.log'), 'w+b')
    start = time.perf_counter()
    process = subprocess.Popen(command, env=environment, stdout=log, stderr=subprocess.STDOUT, cwd='/')
    try:
        ui = desktop.Driver(pyatspi, process)
        poll(lambda: peer_rows(ui), 'browsable tree', deadline, process)
        return time.perf_counter() - start
    finally:
        desktop.end_processes([process.pid], grace=5)
        process.wait()


def inner_peer(work, peer, archive, repeat, limit):
    return runs_on_bus(work, 'peer.json',
                       lambda pyatspi: [one_peer_start(pyatspi, work, [peer, archive], limit) for _ in range(repeat)])


def peer_starts(work, peer, archive, repeat, limit):
    """The seconds of each of `repeat` starts of the peer archive manager `peer` on `archive` to its first
    window with rows, on a private Xvfb and accessibility bus; nothing when it could not be timed."""
    for folder in ('home', 'runtime'):
        os.makedirs(os.path.join(work, folder), mode=0o700, exist_ok=True)
    shutil.rmtree(os.path.join(work, 'accessibility-runtime'), ignore_errors=True)
    private = desktop.PrivateDesktop(uuid.uuid4().hex)
    try:
        private.start_display()
        status = private.run_in_session_bus(
            [sys.executable, os.path.abspath(__file__), '--inner', work, '--peer', peer, '--catalogue', archive,
             '--program-dir', '-', '--repeat', str(repeat), '--limit', str(limit)], repeat * (limit + 10) + 30)
    finally:
        private.stop()
    if status != 0:
        return None
    with open(os.path.join(work, 'peer.json')) as runs:
        return json.load(runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    add_startup_options(parser, 60)
    parser.add_argument('--inner', help=argparse.SUPPRESS)
    parser.add_argument('--peer', help=argparse.SUPPRESS)
    parser.add_argument('--catalogue', help='a catalogue file to start on, in place of the archive made here')
    parser.add_argument('--screen-file', help=argparse.SUPPRESS)
    parser.add_argument('--list-archive', action='store_true', help=argparse.SUPPRESS)
    options = parser.parse_args()
    if options.inner and options.peer:
        return inner_peer(options.inner, options.peer, options.catalogue, options.repeat, options.limit)
    if options.inner:
        return inner(options.inner, options.program_dir, options.catalogue, options.repeat, options.limit,
                     options.screen_file, options.list_archive)

    missing = desktop.missing_tools()
    if missing:
        print('skipped: missing %s' % ', '.join(missing))
        return SKIP
    program_source = os.path.abspath(options.program_dir)
    work = os.path.abspath(options.work or tempfile.mkdtemp(prefix='startup-bench-'))
    try:
        if options.catalogue:
            catalogue, listings = os.path.abspath(options.catalogue), None
        else:
            archive, catalogue = prepared_data(work, os.path.join(program_source, 'TAR.EXE'), options.members)
            archive_size = os.path.getsize(archive)
            listings = [gnu_tar_listing(archive) for _ in range(options.repeat)]
        runs = kobrant_starts(work, program_source, catalogue, options.repeat, options.limit)
    finally:
        clean_work(work, options.work, ('program', 'tmp', 'home', 'runtime', 'screen'))

    kobrant_time, kobrant_memory = min(t for t, *_ in runs), max(m for _, m, *_ in runs)
    frames = [f for _, _, f, _ in runs if f is not None]
    if listings is None:
        print('start to a browsable tree, catalogue %s (%d MB), best of %d' % (
            catalogue, os.path.getsize(catalogue) >> 20, options.repeat))
    else:
        print('start to a browsable tree, %d members (%d MB archive), best of %d' % (
            options.members, archive_size >> 20, options.repeat))
    print('%-40s %10s %10s' % ('', 'seconds', 'peak MB'))
    if listings is not None:
        tar_time, tar_memory = min(t for t, _ in listings), max(m for _, m in listings)
        print('%-40s %10.3f %10.1f' % ('GNU tar -tvf', tar_time, tar_memory))
    print('%-40s %10.3f %10.1f' % ('Kobrant CATALOGUE, tree shown and idle', kobrant_time, kobrant_memory))
    print('%-40s %10s' % ('first frame drawn with the rows', '%.3f' % min(frames) if frames else 'none seen'))
    print('each run (browsable, peak MB, frame): %s' % ', '.join(
        '(%.3f, %.1f, %s)' % (t, m, 'none' if f is None else '%.3f' % f) for t, m, f, _ in runs))
    if listings is not None:
        print('ratio: %.3f of tar -tvf (targets: within %g s, at most %d MB)' % (
            kobrant_time / tar_time, TARGET_SECONDS, TARGET_MEGABYTES))
    return 0


if __name__ == '__main__':
    sys.exit(main())
