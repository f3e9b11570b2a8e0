#!/usr/bin/env python3
"""From an archive to a browsable tree: the catalogue made the way the browser makes it, beside GNU
tar listing the same archive, in one run.

The archive is start_with_catalogue.py's (--members members, 5% of them directories, each file up
to 300 bytes), written straight into --work. Timed, each the best of --repeat runs:

  tar -tvf            GNU tar listing the archive to /dev/null: what an archive manager must read
                      at least before a user can browse the archive
  TAR.EXE -t -R -f    the listing that Load catalogue… runs for an archive and Read catalogue from
                      tape for a tape, into the catalogue file
  Kobrant CATALOGUE   start_with_catalogue.py's start of the real program on that catalogue to a
                      browsable, idle tree, through AT-SPI on a private Xvfb
  archive to tree     the sum of the two: the browser fills the tree once the listing has ended,
                      so its first row and its whole tree come at the same time; the question box
                      and the click on Yes are not counted

Ark and engrampa are timed only when they are installed and can be driven headless; they need a
desktop session of their own (KDE's or MATE's), and neither says through AT-SPI when its tree is
complete, so the script names them as not timed, with the reason, rather than guess.
Needs what start_with_catalogue.py needs; ends with 77 when it is missing.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing of the run is left in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tests', 'e2e'))
import desktop  # noqa: E402
import start_with_catalogue as startup  # noqa: E402

FIRST_ROWS_SECONDS = 0.5
WHOLE_TREE_RATIO = 0.7


def archiver_listing(tar_exe, archive, catalogue):
    """Seconds of `TAR.EXE -t -R -f archive > catalogue`."""
    start = time.perf_counter()
    with open(catalogue, 'wb') as out:
        subprocess.run([tar_exe, '-t', '-R', '-f', archive], stdout=out, check=True)
    return time.perf_counter() - start


def peers():
    """Why each peer archive manager was not timed."""
    reasons = {}
    for peer in ('ark', 'engrampa'):
        if shutil.which(peer) is None:
            reasons[peer] = 'not installed'
        else:
            reasons[peer] = 'installed, but it tells no outside watcher when its tree is complete'
    return reasons


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--program-dir', required=True, help="the build's program folder")
    parser.add_argument('--members', type=int, default=1000000)
    parser.add_argument('--repeat', type=int, default=3)
    parser.add_argument('--limit', type=float, default=120, help='seconds one start may take at most')
    parser.add_argument('--work', help='folder for the archive, kept between runs (default: a temporary one)')
    options = parser.parse_args()

    missing = desktop.missing_tools()
    if missing:
        print('skipped: missing %s' % ', '.join(missing))
        return startup.SKIP
    program_source = os.path.abspath(options.program_dir)
    tar_exe = os.path.join(program_source, 'TAR.EXE')
    work = os.path.abspath(options.work or tempfile.mkdtemp(prefix='archive-bench-'))
    try:
        archive, _ = startup.prepared_data(work, tar_exe, options.members)
        catalogue = os.path.join(work, 'listed.dir')
        tar_times = [startup.gnu_tar_listing(archive)[0] for _ in range(options.repeat)]
        listing_times = [archiver_listing(tar_exe, archive, catalogue) for _ in range(options.repeat)]
        runs = startup.kobrant_starts(work, program_source, catalogue, options.repeat, options.limit)
    finally:
        if options.work:
            for folder in ('program', 'tmp', 'home', 'runtime', 'screen'):
                shutil.rmtree(os.path.join(work, folder), ignore_errors=True)
        else:
            shutil.rmtree(work, ignore_errors=True)

    tar_time, listing_time = min(tar_times), min(listing_times)
    load_time = min(t for t, _, _ in runs)
    total = listing_time + load_time
    print('from the archive to a browsable tree, %d members, best of %d' % (options.members, options.repeat))
    print('%-36s %10s' % ('', 'seconds'))
    print('%-36s %10.3f' % ('GNU tar -tvf', tar_time))
    print('%-36s %10.3f' % ('TAR.EXE -t -R -f (the listing)', listing_time))
    print('%-36s %10.3f' % ('Kobrant CATALOGUE to an idle tree', load_time))
    print('%-36s %10.3f' % ('archive to first rows and whole tree', total))
    for peer, reason in peers().items():
        print('%-36s %10s  (%s)' % (peer, 'not timed', reason))
    print('first rows: %.3f s (goal %.1f s); whole tree: %.2f of tar -tvf (goal %.1f)' % (
        total, FIRST_ROWS_SECONDS, total / tar_time, WHOLE_TREE_RATIO))
    return 0


if __name__ == '__main__':
    sys.exit(main())
