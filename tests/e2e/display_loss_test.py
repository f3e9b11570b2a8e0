#!/usr/bin/env python3
"""Kobrant whose X server goes away under it leaves no private folder behind.

The real Kobrant of a copy of the build's program folder runs on a private Xvfb with a temporary
folder of its own. Once its private folder of the list file is there, the X connection is broken:
1. the X server is ended alone, as when it dies;
2. Ctrl+C in the terminal of `xvfb-run bash scripts/start.sh`: SIGINT reaches Kobrant and the X
   server at the same moment.
Each time Kobrant must end by itself, and its temporary folder must be empty afterwards.

Ends with 77 when a tool it needs is missing, or with 1 when KOBRANT_REQUIRE_E2E is 1.
Usage: display_loss_test.py --program-dir BUILD/program
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import uuid

sys.dont_write_bytecode = True  # nothing of the run is left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

START_LIMIT = 120  # from the start of Kobrant to its private folder, on a loaded machine under ASan
END_LIMIT = 60  # from the broken connection to the end of the process

# How the connection breaks: the signals to Kobrant and to the X server, sent together.
CASES = [('the X server ends', None, signal.SIGTERM),
         ('Ctrl+C reaches Kobrant and the X server', signal.SIGINT, signal.SIGINT)]


def wait_until(condition, limit):
    deadline = time.monotonic() + limit
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def one_case(work, program, what, to_kobrant, to_server):
    """The faults of one case, each followed by what Kobrant wrote; none when it passed."""
    log = open(os.path.join(work, 'kobrant.log'), 'w+b')
    try:
        faults = case_faults(work, program, what, to_kobrant, to_server, log)
        log.seek(0)
        written = log.read().decode(errors='replace')
    finally:
        log.close()
    return faults + ['what Kobrant wrote:\n' + written] if faults else []


def case_faults(work, program, what, to_kobrant, to_server, log):
    temporary = os.path.join(work, what.replace(' ', '-'))
    os.makedirs(os.path.join(temporary, 'home'))
    private = desktop.PrivateDesktop(uuid.uuid4().hex)
    kobrant = None
    try:
        private.start_display()
        environment = dict(os.environ, DISPLAY=private.display, TMPDIR=temporary, HOME=os.path.join(temporary, 'home'),
                           XDG_CONFIG_HOME=os.path.join(temporary, 'home', '.config'),
                           **{desktop.RUN_TOKEN_VARIABLE: private.token})
        for variable in ('WAYLAND_DISPLAY', 'DBUS_SESSION_BUS_ADDRESS', 'AT_SPI_BUS_ADDRESS', 'QT_QPA_PLATFORM'):
            environment.pop(variable, None)
        kobrant = subprocess.Popen([os.path.join(program, 'Kobrant')], env=environment, stdout=log,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, cwd='/')

        def private_folders():
            return [name for name in os.listdir(temporary) if name.startswith('kobrant-')]
        if not wait_until(lambda: private_folders() or kobrant.poll() is not None, START_LIMIT):
            return ['Kobrant made no private folder within %d s' % START_LIMIT]
        if kobrant.poll() is not None:
            return ['Kobrant ended with %d before it made its private folder' % kobrant.returncode]

        if to_kobrant is not None:
            kobrant.send_signal(to_kobrant)
        private.server.send_signal(to_server)
        try:
            status = kobrant.wait(END_LIMIT)
        except subprocess.TimeoutExpired:
            return ['Kobrant did not end within %d s of the broken connection' % END_LIMIT]
        left = private_folders()
        if left:
            return ['Kobrant ended with %d and left %s in its temporary folder' % (status, left)]
        return []
    finally:
        if kobrant is not None and kobrant.poll() is None:
            desktop.end_processes([kobrant.pid])
            kobrant.wait()
        private.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--program-dir', required=True, help="the build's program folder")
    options = parser.parse_args()
    status = desktop.status_for_missing(
        [tool for tool in desktop.missing_tools() if tool.startswith(('Xvfb', 'libxcb'))])
    if status is not None:
        return status
    work = tempfile.mkdtemp(prefix='kobrant-display-loss-')
    try:
        program = os.path.join(work, 'program')
        desktop.copy_program(os.path.abspath(options.program_dir), program)
        faults = []
        for what, to_kobrant, to_server in CASES:
            faults += ['%s: %s' % (what, fault) for fault in one_case(work, program, what, to_kobrant, to_server)]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for fault in faults:
        print('FAILED: %s' % fault, file=sys.stderr)
    if not faults:
        print('passed')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
