#!/usr/bin/env python3
"""The user guide's pictures: the real Kobrant on the demo, on a private Xvfb, driven through AT-SPI.

Makes the demo with scripts/make-demo.sh, copies its program folder into /tmp/kobrant-guide with
options that restore into its folder restore/, and takes a PNG of each window at work, cropped to the
window, into docs/:

  main-window.png      the main window at start, nothing loaded yet
  options.png          the options dialog
  help.png             the help window on the main window's page
  browser-marked.png   `Kobrant archive.dir`: the browser with the demo's tree open and partly marked
  browser-search.png   the same browser searching for IMG_01*
  main-job.png         the main window after extracting the marks, with the archiver's output
  main-window-de.png   the main window at start in German (LC_ALL=de_DE.UTF-8)

Needs Debian's python3 with python3-pyatspi, Xvfb, dbus-run-session, at-spi2-core, xdotool and
ImageMagick's import; ends with 77 when one is missing.
Usage: /usr/bin/python3 docs/make-screenshots.py [--build BUILD_DIR] [--out docs]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import uuid

sys.dont_write_bytecode = True  # nothing of the run is left in the source tree
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, 'tests', 'e2e'))
import desktop  # noqa: E402
import kobrant_ini  # noqa: E402
import restore_test  # noqa: E402

SKIP = 77
TIME_LIMIT = 180
TOP = 'Kobrant demo'
MARKED = [(TOP, 'docs'), (TOP, 'photos', '2023', '05'), (TOP, 'photos', '2023', '06', 'IMG_0060.jpg'),
          (TOP, 'src', 'core', 'file00.c')]
SEARCH = 'IMG_01*'


class Session(restore_test.Session):
    """Kobrant started with `arguments` in `locale`, with the program's window ids for the pictures."""

    def __init__(self, work, program, tape, report, arguments, locale='C.UTF-8'):
        import pyatspi
        self.work, self.program, self.report = work, program, report
        self.log = open(os.path.join(work, 'kobrant-%d.log' % len(report.sessions)), 'w+b')
        environment = dict(os.environ, TAPE=tape, TMPDIR=os.path.join(work, 'tmp'), HOME=os.path.join(work, 'home'),
                           XDG_CONFIG_HOME=os.path.join(work, 'home', '.config'),
                           XDG_RUNTIME_DIR=os.path.join(work, 'runtime'), QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1',
                           QT_ACCESSIBILITY='1', LC_ALL=locale)
        self.process = subprocess.Popen([os.path.join(program, 'Kobrant')] + arguments, env=environment,
                                        stdout=self.log, stderr=subprocess.STDOUT, cwd=os.path.dirname(tape))
        report.sessions.append(self)
        self.ui = desktop.Driver(pyatspi, self.process)
        self.main = self.ui.wait_for(self.main_window, 'the main window')

    def main_window(self):
        """The window titled "Kobrant", or "CATALOGUE - Kobrant" once a catalogue is loaded."""
        for index in range(self.ui.application.childCount):
            window = self.ui.application.getChildAtIndex(index)
            if window is not None and (window.name == 'Kobrant' or window.name.endswith(' - Kobrant')):
                return window
        return None

    def shoot(self, title_pattern, path):
        """A picture of the program's visible window whose title matches the regular expression."""
        found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(self.process.pid), '--name',
                                title_pattern], stdout=subprocess.PIPE, text=True).stdout.split()
        if not found:
            raise desktop.StepFailed('no window titled like %r to take a picture of' % title_pattern)
        window = found[-1]
        subprocess.run(['xdotool', 'windowraise', window], check=True)
        time.sleep(0.5)  # the raised window repaints what was covered
        subprocess.run(['import', '-window', window, '-strip', '-define', 'png:compression-level=9', path],
                       check=True)
        print('took %s' % path, flush=True)


def settings(program, catalogue, restore):
    """Kobrant.ini: use the catalogue, -p, verbose, extract, no rewind (the demo's tape is a file)."""
    kobrant_ini.write_settings(os.path.join(program, 'Kobrant.ini'), catalogue, restore, option_pp=0, rewind_tape=0)


def pictures(work, demo, out, report):
    # The archive and its catalogue beside the program's copy, so that the pictures show no path of
    # the build.
    program, archive, catalogue = os.path.join(work, 'program'), os.path.join(work, 'archive.tar'), \
        os.path.join(work, 'archive.dir')
    shutil.copyfile(os.path.join(demo, 'archive.tar'), archive)
    shutil.copyfile(os.path.join(demo, 'archive.dir'), catalogue)

    report.begin('the main window, the options and the help')
    first = Session(work, program, archive, report, [])
    ui = first.ui
    first.shoot('^Kobrant$', os.path.join(out, 'main-window.png'))
    ui.press('push button', 'Options', first.main)
    options = ui.window('Kobrant Options*')
    first.shoot('^Kobrant Options', os.path.join(out, 'options.png'))
    ui.press('push button', 'Cancel', options)
    ui.wait_for(lambda: not ui.has_state(options, 'showing'), 'the options dialog to close')
    ui.press('push button', 'Help', first.main)
    ui.window('Kobrant Help*')
    time.sleep(1)  # the page is laid out
    first.shoot('^Kobrant Help', os.path.join(out, 'help.png'))
    first.quit()

    report.begin('the main window in German')
    german = Session(work, program, archive, report, [], locale='de_DE.UTF-8')
    german.shoot('^Kobrant$', os.path.join(out, 'main-window-de.png'))
    german.quit()

    report.begin('the browser on the catalogue named on the command line, marked and searching')
    second = Session(work, program, archive, report, [catalogue])
    ui = second.ui
    browser = ui.window('Catalogue*')
    tree = ui.control('tree', 'Catalogue tree', browser, timeout=30)
    ui.wait_for(lambda: ui.rows(tree), 'the tree to show the catalogue')
    for path in MARKED:
        second.toggle(tree, path, 'marked')
    second.go_to(tree, (TOP, 'photos', '2023', '06'))
    second.shoot('^Catalogue', os.path.join(out, 'browser-marked.png'))
    # Typed, as the search starts on the user's edits.
    ui.focus(ui.control('text', 'Find in the catalogue', browser))
    subprocess.run(['xdotool', 'type', '--delay', '30', SEARCH], check=True)
    results = ui.control('list', 'Search results', browser)
    ui.wait_for(lambda: ui.rows(results) and ui.has_state(ui.control('push button', 'Mark all found', browser),
                                                          'enabled'), 'the search to find %s' % SEARCH)
    time.sleep(1)  # the last results are shown
    second.shoot('^Catalogue', os.path.join(out, 'browser-search.png'))
    ui.set_text('Find in the catalogue', '', browser)
    second.close_browser(browser)

    report.begin('extracting the marks')
    second.run_job('Extract', 'Kobrant: The job has finished.')
    time.sleep(0.5)
    second.shoot(' - Kobrant$', os.path.join(out, 'main-job.png'))
    second.quit()


def inner(work, demo, out):
    report = restore_test.Report()
    bus = desktop.AccessibilityBus(work)
    try:
        bus.start()
        pictures(work, demo, out, report)
        return 0
    except (desktop.StepFailed, subprocess.CalledProcessError, OSError) as error:
        report.failure(str(error))
        return 1
    finally:
        for session in report.sessions:
            if session.process.poll() is None:
                desktop.end_processes([session.process.pid])
        bus.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--build', default=os.path.join(SOURCE, 'build'), help='the build folder')
    parser.add_argument('--out', default=os.path.join(SOURCE, 'docs'), help='where the pictures go')
    parser.add_argument('--inner', nargs=2, help=argparse.SUPPRESS)
    options = parser.parse_args()
    out = os.path.abspath(options.out)
    if options.inner:
        return inner(options.inner[0], options.inner[1], out)

    missing = desktop.missing_tools() + [tool for tool in ('xdotool', 'import') if shutil.which(tool) is None]
    if missing:
        print('skipped: missing %s' % ', '.join(missing))
        return SKIP
    demo_program = subprocess.run(['bash', os.path.join(SOURCE, 'scripts', 'make-demo.sh'), options.build],
                                  stdout=subprocess.PIPE, text=True, check=True).stdout.splitlines()[-1]
    demo = os.path.dirname(demo_program)
    # A fixed, short folder, as its name shows in the pictures.
    work = os.path.join(tempfile.gettempdir(), 'kobrant-guide')
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    private = desktop.PrivateDesktop(uuid.uuid4().hex)
    try:
        program = os.path.join(work, 'program')
        desktop.copy_program(demo_program, program)
        restore = os.path.join(work, 'restore')
        for folder in (restore, os.path.join(work, 'tmp'), os.path.join(work, 'home')):
            os.makedirs(folder)
        os.makedirs(os.path.join(work, 'runtime'), mode=0o700)
        settings(program, os.path.join(work, 'archive.dir'), restore)
        private.start_display()
        return private.run_in_session_bus([sys.executable, os.path.abspath(__file__), '--out', out,
                                           '--inner', work, demo], TIME_LIMIT)
    finally:
        private.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
