#!/usr/bin/env python3
"""TAR.EXE beside GNU tar, in one run, reading an archive file without a catalogue, where both skip the
data they do not need by seeking. The archive, made on the fly in a temporary folder, holds --members
members of mixed sizes, about --mb megabytes in all:

  last      extracting the last member, TAR.EXE -x against GNU tar -x
  list      listing every member, TAR.EXE -t -R against GNU tar -tvR

Each time is the best of --repeat runs; the ratios are TAR.EXE's time over GNU tar's. Where the system
counts a process's reads (/proc/self/io), the megabytes each program read are shown too. The temporary
folder is removed at the end.
"""
import argparse
import functools
import os
import random
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from bench_support import fresh, run_once, ustar_header  # noqa: E402

TARGETS = {'last': 1.0, 'list': 1.0}
# Member sizes in KiB and how often they come: mostly small files, some of a few hundred KiB and a
# few large ones, scaled so that the archive has the size asked for.
SIZE_MIX = [(1, 20), (4, 30), (12, 20), (40, 15), (200, 10), (1000, 4), (4000, 1)]


def bytes_read_by_children():
    try:
        with open('/proc/self/io') as io:
            return next(int(line.split()[1]) for line in io if line.startswith('rchar:'))
    except OSError:
        return None


def timed(command, cwd, repeat, before=None):
    """The best time of the runs and the bytes the last run read (None where not counted)."""
    best, read = None, None
    for _ in range(repeat):
        if before:
            before()
        start_bytes = bytes_read_by_children()
        elapsed = run_once(command, cwd)
        end_bytes = bytes_read_by_children()
        best = elapsed if best is None else min(best, elapsed)
        read = None if start_bytes is None or end_bytes is None else end_bytes - start_bytes
    return best, read


def write_archive(path, members, megabytes):
    """An archive of members of mixed sizes, written header by header; returns the last member's name."""
    rng = random.Random(1)
    kinds, weights = zip(*SIZE_MIX)
    sizes = [1024 * rng.choices(kinds, weights)[0] for _ in range(members)]
    scale = megabytes * (1 << 20) / sum(sizes)
    block = os.urandom(1 << 20)
    with open(path, 'wb') as out:
        for i, size in enumerate(sizes):
            size = max(0, int(size * scale))
            name = b'data/d%03d/member%06d.bin' % (i // 1000, i)
            out.write(ustar_header(name, size))
            left = size
            while left > 0:
                out.write(block[:min(left, len(block))])
                left -= len(block)
            out.write(b'\0' * (-size % 512))
        out.write(b'\0' * 10240)
    return name.decode()


def megabytes(count):
    return '%9.1f' % (count / (1 << 20)) if count is not None else '%9s' % '-'


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--tar-exe', required=True, help='the TAR.EXE to measure')
    parser.add_argument('--mb', type=int, default=1100, help='size of the archive in megabytes')
    parser.add_argument('--members', type=int, default=80000)
    parser.add_argument('--repeat', type=int, default=3)
    parser.add_argument('--smoke', action='store_true', help='a tiny run that only checks that all works')
    parser.add_argument('--work', help='folder for the temporary data (default: the system temporary folder)')
    options = parser.parse_args()
    if options.smoke:
        options.mb, options.members, options.repeat = 4, 300, 1
    tar_exe = os.path.abspath(options.tar_exe)

    work = tempfile.mkdtemp(prefix='tar-skip-bench-', dir=options.work)
    try:
        archive = os.path.join(work, 'mixed.tar')
        last = write_archive(archive, options.members, options.mb)
        size = os.path.getsize(archive)
        gnu_dir, our_dir = os.path.join(work, 'gnu'), os.path.join(work, 'ours')
        rows = [
            ('last', 'last of %d members, %d MB' % (options.members, size >> 20),
             timed(['tar', '-x', '-f', archive, last], gnu_dir, options.repeat, functools.partial(fresh, gnu_dir)),
             timed([tar_exe, '-E', '-x', '-f', archive, last], our_dir, options.repeat, functools.partial(fresh, our_dir))),
            ('list', 'list of %d members, -t -R' % options.members,
             timed(['tar', '-tvR', '-f', archive], work, options.repeat),
             timed([tar_exe, '-t', '-R', '-f', archive], work, options.repeat)),
        ]
        with open(os.path.join(gnu_dir, last), 'rb') as gnu, open(os.path.join(our_dir, last), 'rb') as ours:
            if gnu.read() != ours.read():
                sys.exit('last: the extracted members differ')
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print('%-34s %10s %10s %8s %8s %9s %9s' % ('benchmark', 'GNU tar s', 'TAR.EXE s', 'ratio', 'target', 'GNU MB',
                                               'ours MB'))
    for key, label, (gnu, gnu_read), (ours, our_read) in rows:
        print('%-34s %10.3f %10.3f %8.3f %8s %s %s' % (label, gnu, ours, ours / gnu, '<= %g' % TARGETS[key],
                                                     megabytes(gnu_read), megabytes(our_read)))


if __name__ == '__main__':
    main()
