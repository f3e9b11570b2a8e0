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
             10 ms: the window "Catalogue" showing, its tree "Catalogue tree" with rows, the text
             "Loading the catalogue" gone and "Load catalogue" enabled again (the browser enables it
             last, once the tree is filled). Peak memory is the process's VmHWM read from
             /proc/PID/status at that moment, before it is ended. The time includes the program's
             start, its registration on the accessibility bus and the polling's latency.

Each time is the best of --repeat runs, the memory the highest. The ratio is Kobrant's time over
GNU tar's. The archive and its catalogue stay in --work (made again when their parameters change).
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
import uuid

sys.dont_write_bytecode = True  # nothing of the run is left in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tests', 'e2e'))
sys.path.insert(0, os.path.join(HERE, '..', 'job'))
import desktop  # noqa: E402
from restore_with_gnu_tar import header  # noqa: E402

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
            out.write(header(name.encode() + b'/', 0, b'5', 0o755))
            for index in range(FILES_PER_FOLDER):
                number += 1
                size = number * 37 % 301
                out.write(header(('%s/file%02d.txt' % (name, index)).encode(), size))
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


def browsable(ui):
    """Whether the browser shows the tree of the catalogue and has finished loading it."""
    browser = None
    for index in range(ui.application.childCount):
        window = ui.application.getChildAtIndex(index)
        if window is not None and window.name.startswith('Catalogue') and ui.has_state(window, 'showing'):
            browser = window
    if browser is None:
        return False
    tree = ui.find('tree', 'Catalogue tree', browser)
    if tree is None or tree.childCount == 0 or ui.find('label', 'Loading the catalogue', browser) is not None:
        return False
    load = ui.find('push button', 'Load catalogue*', browser)
    return load is not None and ui.has_state(load, 'enabled')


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


def one_start(pyatspi, work, program, catalogue, limit):
    environment = dict(os.environ, TMPDIR=os.path.join(work, 'tmp'), HOME=os.path.join(work, 'home'),
                       XDG_CONFIG_HOME=os.path.join(work, 'home', '.config'),
                       XDG_RUNTIME_DIR=os.path.join(work, 'runtime'), QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1',
                       QT_ACCESSIBILITY='1')
    deadline = time.monotonic() + limit
    start = time.perf_counter()
    log = open(os.path.join(work, 'kobrant.log'), 'w+b')
    process = subprocess.Popen([os.path.join(program, 'Kobrant'), catalogue], env=environment, stdout=log,
                               stderr=subprocess.STDOUT, cwd='/')
    try:
        ui = desktop.Driver(pyatspi, process)
        poll(lambda: browsable(ui), 'browsable tree', deadline, process)
        elapsed = time.perf_counter() - start
        memory = peak_megabytes(process.pid)
    except desktop.StepFailed:
        log.seek(0)
        status = process.poll()
        print('Kobrant %s and wrote:' % ('runs' if status is None else 'ended with %d' % status), file=sys.stderr)
        sys.stderr.write(log.read().decode(errors='replace'))
        raise
    finally:
        desktop.end_processes([process.pid], grace=10)
        process.wait()
    return elapsed, memory


def inner(work, program, catalogue, repeat, limit):
    import pyatspi
    bus = desktop.AccessibilityBus(work)
    try:
        bus.start()
        runs = [one_start(pyatspi, work, program, catalogue, limit) for _ in range(repeat)]
    except desktop.StepFailed as error:
        print('FAILED: %s' % error, file=sys.stderr)
        return 1
    finally:
        bus.stop()
    with open(os.path.join(work, 'kobrant.json'), 'w') as out:
        json.dump(runs, out)
    return 0


def kobrant_starts(work, program_source, catalogue, repeat, limit):
    program = os.path.join(work, 'program')
    desktop.copy_program(program_source, program)
    for folder in ('tmp', 'home'):
        os.makedirs(os.path.join(work, folder), exist_ok=True)
    os.makedirs(os.path.join(work, 'runtime'), mode=0o700, exist_ok=True)
    private = desktop.PrivateDesktop(uuid.uuid4().hex)
    try:
        private.start_display()
        status = private.run_in_session_bus(
            [sys.executable, os.path.abspath(__file__), '--inner', work, '--program-dir', program,
             '--catalogue', catalogue, '--repeat', str(repeat), '--limit', str(limit)],
            repeat * (limit + 15) + 30)
    finally:
        private.stop()
    if status != 0:
        sys.exit('starting Kobrant failed')
    with open(os.path.join(work, 'kobrant.json')) as runs:
        return json.load(runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--program-dir', required=True, help="the build's program folder")
    parser.add_argument('--members', type=int, default=1000000)
    parser.add_argument('--repeat', type=int, default=3)
    parser.add_argument('--limit', type=float, default=60, help='seconds one start may take at most')
    parser.add_argument('--work', help='folder for the archive, kept between runs (default: a temporary one)')
    parser.add_argument('--inner', help=argparse.SUPPRESS)
    parser.add_argument('--catalogue', help=argparse.SUPPRESS)
    options = parser.parse_args()
    if options.inner:
        return inner(options.inner, options.program_dir, options.catalogue, options.repeat, options.limit)

    missing = desktop.missing_tools()
    if missing:
        print('skipped: missing %s' % ', '.join(missing))
        return SKIP
    program_source = os.path.abspath(options.program_dir)
    work = os.path.abspath(options.work or tempfile.mkdtemp(prefix='startup-bench-'))
    try:
        archive, catalogue = prepared_data(work, os.path.join(program_source, 'TAR.EXE'), options.members)
        archive_size = os.path.getsize(archive)
        listings = [gnu_tar_listing(archive) for _ in range(options.repeat)]
        runs = kobrant_starts(work, program_source, catalogue, options.repeat, options.limit)
    finally:
        if options.work:
            for folder in ('program', 'tmp', 'home', 'runtime'):
                shutil.rmtree(os.path.join(work, folder), ignore_errors=True)
        else:
            shutil.rmtree(work, ignore_errors=True)

    tar_time, tar_memory = min(t for t, _ in listings), max(m for _, m in listings)
    kobrant_time, kobrant_memory = min(t for t, _ in runs), max(m for _, m in runs)
    print('start to a browsable tree, %d members (%d MB archive), best of %d' % (
        options.members, archive_size >> 20, options.repeat))
    print('%-40s %10s %10s' % ('', 'seconds', 'peak MB'))
    print('%-40s %10.3f %10.1f' % ('GNU tar -tvf', tar_time, tar_memory))
    print('%-40s %10.3f %10.1f' % ('Kobrant CATALOGUE, tree shown and idle', kobrant_time, kobrant_memory))
    print('ratio: %.3f of tar -tvf (targets: within %g s, at most %d MB)' % (
        kobrant_time / tar_time, TARGET_SECONDS, TARGET_MEGABYTES))
    return 0


if __name__ == '__main__':
    sys.exit(main())
