#!/usr/bin/env python3
"""A restore as a user does it, end to end: the real Kobrant from a copy of the build's program
folder, driven from outside through the accessibility bus, with the real TAR.EXE, on an archive
made by GNU tar.

1. Load the catalogue that TAR.EXE -t -R wrote, open folders and mark a directory and three files
   with the keyboard, extract into a folder, and check that the restored tree equals what GNU tar
   extracts for the same names and that the summary line counts every entry restored.
2. Change one restored file, switch the options to compare, and compare the same marks: the
   difference of that file, and only that one, is in the output list, the archiver's result 1 is
   reported, its box says that the compare found one difference, and the summary counts it.
3. Start again on a slow tape (a named pipe that the test feeds) and stop the extraction in the
   middle of a large member: the output list says that the archiver is being stopped and then that
   the job was stopped, no message box comes, the summary counts the members before the large one
   alone, nothing of that member is left in the folder, the member before it is whole, and no
   archiver is left running.
4. Start with TAPE unset, name a copy of the archive in the Archive field, and load the archive
   itself in the browser: it asks to list it, writes home.dir beside it and shows its tree; the same
   marks extracted from the archive file restore what GNU tar extracts, and nothing is rewound.

Runs on a private Xvfb and private session and accessibility buses, in a temporary folder, and ends
every process it made, also when a step fails; a failure names the step and shows the program's
accessible tree, its output list and its own output. Ends with 77 when a tool it needs is missing, or
with 1 when KOBRANT_REQUIRE_E2E is 1, as the README's test command sets it.
Usage: restore_test.py --program-dir BUILD/program [--keep]
"""
import argparse
import hashlib
import os
import shutil
import signal
import stat
import subprocess
import sys
import tarfile
import tempfile
import threading
import time
import traceback
import uuid

sys.dont_write_bytecode = True  # nothing of the run is left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import kobrant_ini  # noqa: E402

TIME_LIMIT = 240  # the whole run; CTest's timeout is above it, so that the clean-up always runs
QUIT_TIME_LIMIT = 60  # from SIGTERM to the end of the process

# What the user marks, as paths in the catalogue, and the same as names for GNU tar's -T.
MARKED = [('docs',), ('README.txt',), ('src', 'core', 'main.c'), ('src', 'net', 'level 1', 'file 02.h')]
CHANGED_FILE = 'src/core/main.c'
LARGE_MEMBER = 'big/huge.bin'
LARGE_SIZE = 32 << 20
SUMMARY = 'Kobrant: Summary: '
RESTORED_MEMBERS = 19  # the members below the marks: docs with its folders, files and links, and three files




# The fixture.

def write_tree(top):
    def put(relative, data):
        path = os.path.join(top, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as out:
            out.write(data)

    put('README.txt', b'Read me first.\n')
    for name in ['plain.txt', ' leading blank.txt', 'trailing blank.txt ', 'new\nline.txt', 'back\\slash.txt',
                 'caf\u00e9 cr\u00e8me.txt', 'percent %d and $HOME.txt', '-dash first.txt', 'old/notes.txt',
                 'old/older/notes.txt']:
        put(os.path.join('docs', name), ('%s\n' % name).encode() * 40)
    os.makedirs(os.path.join(top, 'docs', 'empty folder'))
    os.symlink('plain.txt', os.path.join(top, 'docs', 'link to plain'))
    os.link(os.path.join(top, 'docs', 'plain.txt'), os.path.join(top, 'docs', 'hard link to plain.txt'))
    os.chmod(os.path.join(top, 'docs', 'old', 'notes.txt'), 0o600)
    for folder in ['src/core', 'src/net', 'src/net/level 1']:
        for number in range(6):
            put('%s/file %02d.h' % (folder, number), ('%s %d\n' % (folder, number)).encode() * 100)
    put('src/core/main.c', b'int main(void) { return 0; }\n' * 50)
    put('big/first.txt', b'before the large member\n' * 100)
    put(LARGE_MEMBER, os.urandom(LARGE_SIZE))
    put('big/zlast.txt', b'after the large member\n' * 100)
    # Fixed times, so that a time that is not restored shows.
    for folder, folders, files in os.walk(top, topdown=False):
        for name in folders + files:
            os.utime(os.path.join(folder, name), (1600000000, 1600000000), follow_symlinks=False)


def make_fixture(work, program_source):
    tree = os.path.join(work, 'tree')
    write_tree(tree)
    archive = os.path.join(work, 'archive.tar')
    subprocess.run(['tar', '-C', tree, '--sort=name', '-cf', archive, 'README.txt', 'big', 'docs', 'src'], check=True)
    program = os.path.join(work, 'program')
    desktop.copy_program(program_source, program)
    catalogue = os.path.join(work, 'archive.dir')
    with open(catalogue, 'wb') as out:
        subprocess.run([os.path.join(program, 'TAR.EXE'), '-t', '-R', '-f', archive], stdout=out, check=True)
    return tree, archive, program, catalogue


def snapshot(top):
    """Every entry below `top`: its type, permissions, owner, contents or link target, and time."""
    entries = {}
    for folder, folders, files in os.walk(top):
        for name in folders + files:
            path = os.path.join(folder, name)
            status = os.lstat(path)
            entry = [stat.S_IFMT(status.st_mode), stat.S_IMODE(status.st_mode), status.st_uid, status.st_gid]
            if stat.S_ISREG(status.st_mode):
                with open(path, 'rb') as data:
                    entry += [hashlib.sha256(data.read()).hexdigest(), int(status.st_mtime), status.st_nlink]
            elif stat.S_ISLNK(status.st_mode):
                entry += [os.readlink(path), int(status.st_mtime)]
            entries[os.path.relpath(path, top)] = tuple(entry)
    return entries


def tree_differences(restored, expected):
    ours, theirs = snapshot(restored), snapshot(expected)
    lines = []
    for path in sorted(set(ours) | set(theirs)):
        if ours.get(path) != theirs.get(path):
            lines.append('  %r: Kobrant %s, GNU tar %s' % (path, ours.get(path), theirs.get(path)))
    return lines


def gnu_tar_extract(archive, names, into):
    os.makedirs(into)
    subprocess.run(['tar', '-C', into, '-x', '-p', '-f', archive, '--null', '-T', '-'],
                   input=b''.join(name.encode() + b'\0' for name in names), check=True)


class SlowTape:
    """A named pipe standing for a tape: it gives the archive up to `pause_at` bytes, then waits."""

    def __init__(self, path, archive, pause_at):
        self.path, self.archive, self.pause_at = path, archive, pause_at
        self.paused = threading.Event()
        os.mkfifo(path)
        self.thread = threading.Thread(target=self.feed, daemon=True)
        self.thread.start()

    def feed(self):
        try:
            with open(self.path, 'wb') as tape, open(self.archive, 'rb') as data:
                while data.tell() < self.pause_at:
                    tape.write(data.read(min(65536, self.pause_at - data.tell())))
                tape.flush()
                self.paused.set()
                threading.Event().wait()  # the reader goes away when the archiver is stopped
        except BrokenPipeError:
            pass


# The user's steps.

class Session:
    """One run of Kobrant on the private desktop, and the steps a user takes in it."""

    def __init__(self, work, program, tape, report):
        import pyatspi
        self.work, self.program, self.report = work, program, report
        self.log = open(os.path.join(work, 'kobrant-%d.log' % len(report.sessions)), 'w+b')
        environment = dict(os.environ, TMPDIR=os.path.join(work, 'tmp'), HOME=os.path.join(work, 'home'),
                           XDG_CONFIG_HOME=os.path.join(work, 'home', '.config'), XDG_RUNTIME_DIR=os.path.join(work, 'runtime'),
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1', QT_ACCESSIBILITY='1',
                           # in English whatever the machine's locale: the steps read the English texts
                           LC_ALL='C.UTF-8')
        # Without a tape named, the archive is the one the Archive field names.
        environment.pop('TAPE', None)
        if tape is not None:
            environment['TAPE'] = tape
        self.process = subprocess.Popen([os.path.join(program, 'Kobrant')], env=environment, stdout=self.log,
                                        stderr=subprocess.STDOUT, cwd='/')
        report.sessions.append(self)
        self.ui = desktop.Driver(pyatspi, self.process)
        self.main = self.ui.window('Kobrant')

    def output_lines(self):
        return self.ui.rows(self.ui.control('list', 'Archiver output', self.main))

    def load_catalogue(self, catalogue):
        self.ui.press('push button', 'Catalogue', self.main)
        browser = self.ui.window('Catalogue*')
        self.ui.press('push button', 'Load catalogue', browser)
        dialog = self.ui.window('Open')
        self.ui.set_text('File name:', catalogue, dialog)
        self.ui.press('push button', 'Open', dialog)
        tree = self.ui.control('tree', 'Catalogue tree', browser, timeout=30)
        self.ui.wait_for(lambda: self.ui.rows(tree), 'the tree to show the catalogue')
        return browser, tree

    def go_to(self, tree, path):
        """Moves the cursor to `path` with Home, Down and Right, opening the folders on the way:
        each name is looked for from the row below its folder down."""
        self.ui.focus(tree)
        self.ui.key('Home')
        self.ui.wait_for(lambda: self.ui.focused_row(tree)[1] == 0, 'the cursor on the first row')
        for depth, component in enumerate(path):
            if depth > 0:
                self.step(tree, 'Down')
            for _ in range(len(self.ui.rows(tree))):
                row, _ = self.ui.focused_row(tree)
                if row.name == component:
                    break
                self.step(tree, 'Down')
            else:
                raise desktop.StepFailed('no row "%s" below the cursor for %s; rows: %s' % (
                    component, '/'.join(path), self.ui.rows(tree)))
            if depth + 1 < len(path) and not self.ui.has_state(row, 'expanded'):
                self.ui.key('Right')
                self.ui.wait_for(lambda: self.ui.has_state(self.ui.focused_row(tree)[0], 'expanded'),
                                 'the folder "%s" to open' % component)
        return self.ui.focused_row(tree)[0]

    def step(self, tree, key):
        """Presses `key` and waits until the cursor has left its row."""
        _, before = self.ui.focused_row(tree)
        self.ui.key(key)
        self.ui.wait_for(lambda: self.ui.focused_row(tree)[1] not in (None, before), 'the cursor to move %s' % key, 5)

    def toggle(self, tree, path, expected):
        row = self.go_to(tree, path)
        self.ui.key('Return')
        self.ui.wait_for(lambda: (row.clear_cache(), row.description)[1] == expected,
                         '"%s" to become %s' % ('/'.join(path), expected))

    def close_browser(self, browser):
        self.ui.press('push button', 'Close', browser)
        self.ui.wait_for(lambda: not self.ui.has_state(browser, 'showing'), 'the browser to close')

    def answer_question(self, button, timeout=30):
        """Waits for a question box and presses `button` in it; returns its texts."""
        def find_question():
            for index in range(self.ui.application.childCount):
                window = self.ui.application.getChildAtIndex(index)
                if window is None or window.getRoleName() not in ('alert', 'dialog'):
                    continue
                if self.ui.has_state(window, 'showing') and self.ui.find('push button', button, window):
                    return window
            return None
        window = self.ui.wait_for(lambda: self.ui.read(find_question, 'the question boxes'), 'a question box', timeout)
        texts = [label.name for label in self.labels(window)]
        self.ui.press('push button', button, window)
        self.ui.wait_for(lambda: not self.ui.has_state(window, 'showing'), 'the question box to close')
        return texts

    def message_box(self):
        """The message box showing now, if any: the window and its texts."""
        return self.ui.read(self.find_message_box, 'the message boxes')

    def find_message_box(self):
        for index in range(self.ui.application.childCount):
            window = self.ui.application.getChildAtIndex(index)
            if window is None or window.getRoleName() not in ('alert', 'dialog'):
                continue
            if self.ui.has_state(window, 'showing') and (self.ui.find('push button', 'OK', window) or
                                                         self.ui.find('push button', 'Cancel', window)):
                return window, [label.name for label in self.labels(window)]
        return None

    def labels(self, window):
        found = []
        self.ui.pyatspi.findAllDescendants(window, lambda a: a.getRoleName() == 'label' and found.append(a))
        return found

    def dismiss(self, box):
        window, texts = box
        for button in ('OK', 'Cancel'):
            if self.ui.find('push button', button, window):
                self.ui.press('push button', button, window)
                self.ui.wait_for(lambda: not self.ui.has_state(window, 'showing'), 'the message box to close')
                return texts
        raise desktop.StepFailed('a message box without OK or Cancel: %s' % texts)

    def run_job(self, button, end_line, timeout=60):
        """Presses Start under its caption `button`, dismisses the job's message boxes and waits
        until the output list ends with `end_line` and the job's summary, and Start is back. A job
        that is not stopped ends with a message box, so the output of the job before cannot pass
        for this one's. Returns the boxes' texts."""
        self.ui.press('push button', button, self.main)
        boxes = []
        deadline = time.monotonic() + timeout
        while True:
            box = self.message_box()
            if box:
                boxes.append(self.dismiss(box))
            lines = self.output_lines()
            if boxes and lines[-2:-1] == [end_line] and lines[-1].startswith(SUMMARY) and self.ui.read(
                    lambda: self.ui.has_state(self.ui.control('push button', button, self.main), 'enabled'),
                    'the state of "%s"' % button):
                return boxes
            if time.monotonic() > deadline:
                raise desktop.StepFailed('the job did not end with "%s" within %d s; message boxes: %s'
                                         % (end_line, timeout, boxes))
            time.sleep(0.1)

    def quit(self):
        """Ends Kobrant as the end of a desktop session does, and checks that it ends cleanly."""
        self.process.send_signal(signal.SIGTERM)
        # On a fully loaded machine a clean end has taken over 20 s, the process then ending with
        # 0; a call on the bus may wait 25 s before it times out, so the wait allows more.
        try:
            status = self.process.wait(QUIT_TIME_LIMIT)
        except subprocess.TimeoutExpired:
            raise desktop.StepFailed('Kobrant did not end within %d s of SIGTERM' % QUIT_TIME_LIMIT)
        if status != 0:
            raise desktop.StepFailed('Kobrant ended with %d' % status)


class Report:
    def __init__(self):
        self.sessions = []
        self.step = 'starting'

    def begin(self, step):
        self.step = step
        print('step: %s' % step, flush=True)

    def failure(self, message):
        print('FAILED at step "%s": %s' % (self.step, message), file=sys.stderr)
        for session in self.sessions:
            if session.process.poll() is None:
                print('--- accessible tree of Kobrant (pid %d)' % session.process.pid, file=sys.stderr)
                try:
                    session.ui.dump()
                    print('--- output list', file=sys.stderr)
                    for line in session.output_lines():
                        print('  ' + line, file=sys.stderr)
                except Exception as error:
                    print('  (not readable: %s)' % error, file=sys.stderr)
            session.log.seek(0)
            print('--- what Kobrant wrote (pid %d, %s)' % (session.process.pid, 'running' if session.process.poll()
                                                            is None else 'ended with %d' % session.process.poll()),
                  file=sys.stderr)
            sys.stderr.write(session.log.read().decode(errors='replace'))
        sys.stderr.flush()


def archiver_processes(program):
    tar_exe = os.path.join(program, 'TAR.EXE')
    found = []
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                if os.readlink('/proc/%s/exe' % entry) == tar_exe:
                    found.append(int(entry))
            except OSError:
                pass
    return found


def scenario(work, program_source, report):
    report.begin('making the archive with GNU tar and its catalogue with TAR.EXE -t -R')
    tree, archive, program, catalogue = make_fixture(work, program_source)
    restore = os.path.join(work, 'restore')
    for folder in (restore, os.path.join(work, 'tmp'), os.path.join(work, 'home')):
        os.makedirs(folder)
    os.makedirs(os.path.join(work, 'runtime'), mode=0o700)
    # Use the catalogue, -p, -pp, verbose, extract, blocking factor 0, no rewind.
    kobrant_ini.write_settings(os.path.join(program, 'Kobrant.ini'), catalogue, restore, rewind_tape=0)

    report.begin('starting Kobrant with TAPE naming the archive')
    session = Session(work, program, archive, report)
    ui = session.ui
    field = ui.control('text', 'Restore into', session.main)
    if field.queryText().getText(0, -1) != restore:
        raise desktop.StepFailed('the directory field shows %r, not %r' % (field.queryText().getText(0, -1), restore))

    report.begin('loading the catalogue in the browser')
    browser, tree_view = session.load_catalogue(catalogue)

    report.begin('marking a directory and three files with the keyboard')
    for path in MARKED:
        session.toggle(tree_view, path, 'marked')
    for path, state in [(('src',), 'partly marked'), (('src', 'net'), 'partly marked'), (('big',), 'not marked')]:
        row = session.go_to(tree_view, path)
        if row.description != state:
            raise desktop.StepFailed('"%s" is %s, not %s' % ('/'.join(path), row.description, state))
    session.close_browser(browser)

    report.begin('extracting the marked entries')
    boxes = session.run_job('Extract', 'Kobrant: The job has finished.')
    if len(boxes) != 1 or 'The job has finished.' not in boxes[0]:
        raise desktop.StepFailed('the message boxes were %s, not one saying the job has finished' % boxes)

    summary = session.output_lines()[-1]
    if not summary.startswith(SUMMARY + '%d restored, 0 failed, 0 not found in the archive, ' % RESTORED_MEMBERS):
        raise desktop.StepFailed('the summary of the extraction is "%s"' % summary)

    report.begin('checking the restored tree against GNU tar extracting the same names')
    expected = os.path.join(work, 'gnu')
    gnu_tar_extract(archive, ['/'.join(path) for path in MARKED], expected)
    differences = tree_differences(restore, expected)
    if differences:
        raise desktop.StepFailed('the restored tree differs from GNU tar\'s:\n' + '\n'.join(differences))
    if len(snapshot(restore)) < 20:
        raise desktop.StepFailed('only %d entries were restored' % len(snapshot(restore)))

    report.begin('changing one restored file and switching the options to compare')
    changed = os.path.join(restore, CHANGED_FILE)
    with open(changed, 'r+b') as data:
        data.write(b'long')
    os.utime(changed, (1600000000, 1600000000))
    ui.press('push button', 'Options', session.main)
    options = ui.window('Kobrant Options*')
    compare = ui.control('check box', 'Compare*', options)
    if not ui.has_state(compare, 'checked'):
        compare.queryAction().doAction(0)
        ui.wait_for(lambda: ui.has_state(compare, 'checked'), 'the compare box to be ticked')
    ui.press('push button', 'OK', options)
    ui.control('push button', 'Compare', session.main)

    report.begin('comparing the same marks')
    boxes = session.run_job('Compare', 'Kobrant: The job has finished.')
    lines = session.output_lines()
    differing = [line for line in lines if 'differ' in line]
    if len(differing) != 1 or CHANGED_FILE not in differing[0]:
        raise desktop.StepFailed('the differences reported are %s, not one for %s' % (differing, CHANGED_FILE))
    if 'Kobrant: The archiver ended with result code 1' not in lines:
        raise desktop.StepFailed('the result code 1 is not reported')
    if not any('result code 1' in text for box in boxes for text in box):
        raise desktop.StepFailed('no message box reported the result code; boxes: %s' % boxes)
    findings = 'The compare found 1 difference. Show only differences in the catalogue browser lists them.'
    if not any(findings in box for box in boxes):
        raise desktop.StepFailed('no message box said what the compare found; boxes: %s' % boxes)
    if not lines[-1].startswith(SUMMARY + '%d compared, 1 changed, 0 missing, 0 failed, ' % RESTORED_MEMBERS):
        raise desktop.StepFailed('the summary of the compare is "%s"' % lines[-1])

    report.begin('ending Kobrant')
    session.quit()

    report.begin('starting again on a slow tape and extracting a folder with a large member')
    with tarfile.open(archive) as members:
        large = members.getmember(LARGE_MEMBER)
    tape = SlowTape(os.path.join(work, 'tape'), archive, large.offset_data + LARGE_SIZE * 3 // 4)
    session = Session(work, program, tape.path, report)
    ui = session.ui
    stopped_into = os.path.join(work, 'restore after stop')
    os.makedirs(stopped_into)
    ui.set_text('Restore into', stopped_into, session.main)
    browser, tree_view = session.load_catalogue(catalogue)
    session.toggle(tree_view, ('big',), 'marked')
    session.close_browser(browser)
    ui.press('push button', 'Extract', session.main)
    ui.wait_for(tape.paused.is_set, 'the archiver to read the tape up to the middle of the large member', 60)
    ui.wait_for(lambda: ui.has_state(ui.control('push button', 'Stop', session.main), 'enabled'), 'Stop to be enabled')

    report.begin('stopping the extraction in the middle of the large member')
    ui.press('push button', 'Stop', session.main)
    deadline = time.monotonic() + 30
    extract = ui.control('push button', 'Extract', session.main)
    while not ('Kobrant: The job was stopped.' in session.output_lines() and
               ui.read(lambda: ui.has_state(extract, 'enabled'), 'the state of "Extract"')):
        box = session.message_box()
        if box:
            raise desktop.StepFailed('a stopped job showed a message box: %s' % box[1])
        if time.monotonic() > deadline:
            raise desktop.StepFailed('the job did not report its stop and end within 30 s')
        time.sleep(0.1)
    own_lines = [line for line in session.output_lines() if line.startswith('Kobrant: ')]
    if own_lines[:2] != ['Kobrant: Stopping the archiver...', 'Kobrant: The job was stopped.']:
        raise desktop.StepFailed('the job\'s own lines after the stop are %s, not the stop line and then '
                                 '"The job was stopped."' % own_lines)
    # The folder and the member before the large one; the large one, cut short, is not restored.
    if not own_lines[-1].startswith(SUMMARY + '2 restored, 0 failed, '):
        raise desktop.StepFailed('the summary after the stop is "%s"' % own_lines[-1])

    report.begin('checking that the stop left no half-written file and no archiver')
    left = sorted(os.path.relpath(os.path.join(folder, name), stopped_into)
                  for folder, folders, files in os.walk(stopped_into) for name in folders + files)
    if left != ['big', 'big/first.txt']:
        raise desktop.StepFailed('after the stop the folder holds %s, not the folder and its first member' % left)
    with open(os.path.join(stopped_into, 'big', 'first.txt'), 'rb') as ours, \
            open(os.path.join(tree, 'big', 'first.txt'), 'rb') as original:
        if ours.read() != original.read():
            raise desktop.StepFailed('the member before the large one is not whole')
    if archiver_processes(program):
        raise desktop.StepFailed('an archiver still runs: %s' % archiver_processes(program))

    report.begin('ending Kobrant after the stop')
    session.quit()
    if os.listdir(os.path.join(work, 'tmp')):
        raise desktop.StepFailed('Kobrant left %s in its temporary folder' % os.listdir(os.path.join(work, 'tmp')))

    report.begin('starting without TAPE and choosing the archive in the Archive field')
    shelf = os.path.join(work, 'shelf')
    os.makedirs(shelf)
    home = os.path.join(shelf, 'home.tar')
    shutil.copyfile(archive, home)
    session = Session(work, program, None, report)
    ui = session.ui
    ui.set_text('Archive', home, session.main)
    from_archive = os.path.join(work, 'restore from the archive')
    os.makedirs(from_archive)
    ui.set_text('Restore into', from_archive, session.main)

    report.begin('loading the archive itself in the browser, which lists it into its catalogue')
    ui.press('push button', 'Catalogue', session.main)
    browser = ui.window('Catalogue*')
    ui.press('push button', 'Load catalogue', browser)
    dialog = ui.window('Open')
    ui.set_text('File name:', home, dialog)
    ui.press('push button', 'Open', dialog)
    question = session.answer_question('Yes')
    if not any('home.tar is an archive. List it now to make its catalogue?' in text for text in question):
        raise desktop.StepFailed('the question was %s' % question)
    tree_view = ui.control('tree', 'Catalogue tree', browser, timeout=60)
    ui.wait_for(lambda: ui.rows(tree_view), 'the tree to show the catalogue made of the archive', 60)
    if not os.path.isfile(os.path.join(shelf, 'home.dir')):
        raise desktop.StepFailed('no catalogue home.dir was written beside the archive: %s' % os.listdir(shelf))

    report.begin('marking from the catalogue made and extracting from the archive file')
    for path in MARKED:
        session.toggle(tree_view, path, 'marked')
    session.close_browser(browser)
    boxes = session.run_job('Extract', 'Kobrant: The job has finished.')
    if len(boxes) != 1 or 'The job has finished.' not in boxes[0]:
        raise desktop.StepFailed('the message boxes were %s, not one saying the job has finished' % boxes)
    if any('Rewinding' in line for line in session.output_lines()):
        raise desktop.StepFailed('an archive file was rewound: %s' % session.output_lines())
    differences = tree_differences(from_archive, expected)
    if differences:
        raise desktop.StepFailed('the tree restored from the archive file differs from GNU tar\'s:\n' +
                                 '\n'.join(differences))
    session.quit()


def inner(work, program_source):
    """Runs inside the private session bus: the accessibility bus, the scenario, the clean-up."""
    report = Report()
    bus = desktop.AccessibilityBus(work)

    def out_of_time(signum, frame):
        raise desktop.StepFailed('out of time after %d s' % TIME_LIMIT)
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(TIME_LIMIT)
    try:
        report.begin('starting the accessibility bus')
        bus.start()
        scenario(work, program_source, report)
        print('passed')
        return 0
    except (desktop.StepFailed, subprocess.CalledProcessError, OSError) as error:
        report.failure(str(error))
        return 1
    except Exception as error:  # the accessibility library's own errors, say of a program that died
        traceback.print_exc()
        report.failure('%s: %s' % (type(error).__name__, error))
        return 1
    finally:
        signal.alarm(0)
        for session in report.sessions:
            if session.process.poll() is None:
                desktop.end_processes([session.process.pid])
        desktop.end_processes(archiver_processes(os.path.join(work, 'program')))
        bus.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--program-dir', required=True, help="the build's program folder")
    parser.add_argument('--keep', action='store_true', help='keep the temporary folder')
    parser.add_argument('--inner', help=argparse.SUPPRESS)
    options = parser.parse_args()
    program_source = os.path.abspath(options.program_dir)
    if options.inner:
        return inner(options.inner, program_source)

    status = desktop.status_for_missing(desktop.missing_tools())
    if status is not None:
        return status
    work = tempfile.mkdtemp(prefix='kobrant-e2e-')
    private = desktop.PrivateDesktop(uuid.uuid4().hex)
    try:
        private.start_display()
        return private.run_in_session_bus([sys.executable, os.path.abspath(__file__), '--program-dir', program_source,
                                           '--inner', work], TIME_LIMIT + 30)
    finally:
        private.stop()
        if options.keep:
            print('kept %s' % work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
