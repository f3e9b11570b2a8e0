#!/usr/bin/env python3
"""From an archive to a browsable tree: Kobrant started on the archive, which it offers to list into
its catalogue, beside GNU tar listing the same archive, in one run.

The archive is start_with_catalogue.py's (--members members, 5% of them directories, each file up
to 300 bytes), written straight into --work. Timed, each the best of --repeat runs:

  tar -tvf            GNU tar listing the archive to /dev/null: what an archive manager must read
                      at least before a user can browse the archive
  TAR.EXE -t -R -f    the listing that Load catalogue… runs for an archive and Read catalogue from
                      tape for a tape, alone, into a file
  first rows          `Kobrant ARCHIVE`, from the press on Yes in its question whether to list the
                      archive until a tree of the browser shows rows (the folders listed so far, or
                      the whole catalogue), through AT-SPI on a private Xvfb
  whole tree          the same, until the browser's own tree is browsable and the load has ended
  --before DIR        the same two for the program folder of another build, in the same run
  ark, engrampa       the peer archive manager started on the archive (`ark ARCHIVE`), from the
                      start of its process until one of its windows shows a tree or table with rows,
                      seen from outside through AT-SPI on a private Xvfb and session bus, polled
                      every 10 ms; a peer that is not installed, or whose rows never show, is named
                      as not timed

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
sys.path.insert(0, os.path.join(HERE, '..', 'support'))
import desktop  # noqa: E402
import start_with_catalogue as startup  # noqa: E402
from bench_support import add_startup_options, clean_work  # noqa: E402

FIRST_ROWS_SECONDS = 0.5
WHOLE_TREE_RATIO = 0.7


def archiver_listing(tar_exe, archive, catalogue):
    """Seconds of `TAR.EXE -t -R -f archive > catalogue`."""
    start = time.perf_counter()
    with open(catalogue, 'wb') as out:
        subprocess.run([tar_exe, '-t', '-R', '-f', archive], stdout=out, check=True)
    return time.perf_counter() - start


def peer_times(work, archive, repeat, limit):
    """Each peer archive manager's seconds to its first window with rows, or why it was not timed."""
    times = {}
    for peer in ('ark', 'engrampa'):
        if shutil.which(peer) is None:
            times[peer] = 'not installed'
            continue
        runs = startup.peer_starts(work, peer, archive, repeat, limit)
        times[peer] = runs if runs else 'its rows were not seen within %g s' % limit
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    add_startup_options(parser, 120)
    parser.add_argument('--before', help="another build's program folder, timed in the same run")
    options = parser.parse_args()

    missing = desktop.missing_tools()
    if missing:
        print('skipped: missing %s' % ', '.join(missing))
        return startup.SKIP
    program_source = os.path.abspath(options.program_dir)
    tar_exe = os.path.join(program_source, 'TAR.EXE')
    builds = [('this build', program_source)]
    if options.before:
        builds.insert(0, ('--before', os.path.abspath(options.before)))
    work = os.path.abspath(options.work or tempfile.mkdtemp(prefix='archive-bench-'))
    listed = os.path.join(work, 'listed')
    try:
        archive, _ = startup.prepared_data(work, tar_exe, options.members)
        # The catalogue is made next to the archive: a link of its own keeps the one made above.
        os.makedirs(listed, exist_ok=True)
        linked = os.path.join(listed, 'archive.tar')
        if not os.path.exists(linked):
            os.link(archive, linked)
        catalogue = os.path.join(listed, 'listed.dir')
        tar_times = [startup.gnu_tar_listing(archive)[0] for _ in range(options.repeat)]
        listing_times = [archiver_listing(tar_exe, archive, catalogue) for _ in range(options.repeat)]
        runs = [(name, startup.kobrant_starts(work, program, linked, options.repeat, options.limit, True))
                for name, program in builds]
        peers = peer_times(work, archive, options.repeat, options.limit)
    finally:
        clean_work(work, options.work, ('program', 'tmp', 'home', 'runtime', 'screen', 'listed'))

    tar_time, listing_time = min(tar_times), min(listing_times)
    print('from the archive to a browsable tree, %d members, best of %d' % (options.members, options.repeat))
    print('%-36s %10s' % ('', 'seconds'))
    print('%-36s %10.3f' % ('GNU tar -tvf', tar_time))
    print('%-36s %10.3f' % ('TAR.EXE -t -R -f (the listing alone)', listing_time))
    for name, starts in runs:
        first_rows, whole = min(f for *_, f in starts), min(t for t, *_ in starts)
        print('%-36s %10.3f' % ('%s: Yes to first rows' % name, first_rows))
        print('%-36s %10.3f' % ('%s: Yes to whole tree' % name, whole))
        print('  %s: first rows %.3f s (goal %.1f s); whole tree %.2f of tar -tvf (goal %.1f); runs %s' % (
            name, first_rows, FIRST_ROWS_SECONDS, whole / tar_time, WHOLE_TREE_RATIO,
            ', '.join('(%.3f, %.3f)' % (f, t) for t, _, _, f in starts)))
    for peer, times in peers.items():
        if isinstance(times, str):
            print('%-36s %10s  (%s)' % (peer, 'not timed', times))
        else:
            print('%-36s %10.3f  (start to rows; %.2f of tar -tvf; runs %s)' % (
                '%s ARCHIVE' % peer, min(times), min(times) / tar_time, ', '.join('%.3f' % t for t in times)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
