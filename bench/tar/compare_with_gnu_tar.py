#!/usr/bin/env python3
"""TAR.EXE beside GNU tar and bsdtar, in one run, on data made on the fly in a temporary folder:

  extract   extracting all of an archive of about --extract-mb megabytes of large files (4 MB, 100 KB
            and 4 KB in equal shares of the size)
  small     extracting archives of many files of 1,000 bytes, 1,000 to a folder: one of each count
            that --small-files gives (10,000 and 100,000 by default)
  real      with --real-data: extracting GNU tar's archive of /usr/share and /usr/include (about a
            gigabyte of system data), made in the temporary folder
  last      extracting the last of --skip-members members of mixed sizes (--skip-mb megabytes) by its
            name, without a catalogue: every program skips the data it does not need
  seek      extracting the last member of an archive of about --seek-mb megabytes, TAR.EXE with -D and
            the block-numbered catalogue, beside GNU tar and bsdtar seeking in the file (and, on a line
            of its own, GNU tar with --no-seek, as it has to read a tape)
  list      listing an archive of --members members, TAR.EXE -t -R against GNU tar -tvR and bsdtar -tv
  names     extracting --names names spread over the archive of --members members, given with -T

The programs take turns, run after run, and each time is the best of --repeat runs, so that a
machine busy with other work slows them alike. The ratios are TAR.EXE's time over each peer's and
over the faster one's, which is to be at most 0.9. With
--before, a second TAR.EXE (an earlier build) takes its turn in every row too, with its own ratios.
The temporary folder is removed at the end.
"""
import argparse
import functools
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from bench_support import fresh, run_once, ustar_header  # noqa: E402

from skip_with_gnu_tar import write_archive

# TAR.EXE's time over the faster peer's, at most. In the seek row the peers are GNU tar seeking in the
# file and bsdtar; GNU tar with --no-seek, which reads the whole archive as from a tape, is shown beside.
TARGET = 0.9
ROWS = ('extract', 'small', 'real', 'last', 'seek', 'list', 'names')


def timed_in_turn(programs, repeat):
    """programs: {name: (command, cwd, before, stdout)}; the best time of each, the programs taking turns."""
    best = {}
    for _ in range(repeat):
        for name, (command, cwd, before, stdout) in programs.items():
            elapsed = run_once(command, cwd, before, stdout)
            best[name] = min(best.get(name, elapsed), elapsed)
    return best


def write_tree(root, megabytes):
    """Files of 4 MB, 100 KB and 4 KB in equal shares of the size, in nested folders."""
    block = os.urandom(1 << 20)
    per_folder = 10 * (4 << 20) + 100 * (100 << 10) + 250 * 4096
    folders = max(1, round(megabytes * (1 << 20) / per_folder))
    scale = megabytes * (1 << 20) / (folders * per_folder)

    def put(path, size):
        with open(path, 'wb') as out:
            while size > 0:
                out.write(block[:min(size, len(block))])
                size -= len(block)

    for f in range(folders):
        folder = os.path.join(root, 'dir%03d' % f)
        os.makedirs(os.path.join(folder, 'small files'))
        for i in range(10):
            put(os.path.join(folder, 'big%02d.bin' % i), int((4 << 20) * scale))
        for i in range(100):
            put(os.path.join(folder, 'mid%03d.bin' % i), int((100 << 10) * scale))
        for i in range(250):
            put(os.path.join(folder, 'small files', 's%03d.txt' % i), 4096)


def write_many_members(path, members):
    """An archive of empty files, 999 to a folder, written header by header."""
    with open(path, 'wb') as out:
        written = 0
        folder = 0
        while written < members:
            out.write(ustar_header(b'data/d%04d/' % folder, 0, b'5', 0o755))
            written += 1
            for f in range(min(999, members - written)):
                out.write(ustar_header(b'data/d%04d/file%03d.txt' % (folder, f), 0))
                written += 1
            folder += 1
        out.write(b'\0' * 10240)


def same_tree(a, b):
    return subprocess.run(['diff', '-r', '--no-dereference', a, b], stdout=subprocess.DEVNULL).returncode == 0


def remove(*paths):
    for path in paths:
        shutil.rmtree(path, ignore_errors=True) if os.path.isdir(path) else os.remove(path)


class Programs:
    """The commands of the programs measured: GNU tar, bsdtar, TAR.EXE and, when given, the TAR.EXE before."""

    def __init__(self, work, tar_exe, before):
        self.work = work
        self.ours = {'TAR.EXE': tar_exe}
        if before:
            self.ours['before'] = before

    def folder(self, name):
        return os.path.join(self.work, 'out-' + name.replace(' ', '-').replace('.', ''))

    def extracting(self, gnu_options, bsd_options, our_options, listing=False):
        """Each program in a fresh folder of its own (or, when listing, in the work folder)."""
        commands = {'GNU tar': ['tar'] + gnu_options, 'bsdtar': ['bsdtar'] + bsd_options}
        for name, program in self.ours.items():
            commands[name] = [program] + our_options
        programs = {}
        for name, command in commands.items():
            if listing:
                programs[name] = (command, self.work, None, self.folder(name) + '.lst')
            else:
                programs[name] = (command, self.folder(name), functools.partial(fresh, self.folder(name)), None)
        return programs

    def check_trees(self, what, names=('GNU tar', 'TAR.EXE')):
        if not same_tree(self.folder(names[0]), self.folder(names[1])):
            sys.exit('%s: the trees of %s and %s differ' % (what, names[0], names[1]))

    def clean(self):
        for name in ['GNU tar', 'bsdtar'] + list(self.ours):
            for path in (self.folder(name), self.folder(name) + '.lst'):
                if os.path.exists(path):
                    remove(path)


def extract_all(programs, archive, repeat, check, what):
    times = timed_in_turn(programs.extracting(['-x', '-p', '-v', '-f', archive], ['-x', '-p', '-v', '-f', archive],
                                              ['-p', '-pp', '-v', '-x', '-f', archive]), repeat)
    if check:
        programs.check_trees(what)
        programs.check_trees(what, ('GNU tar', 'bsdtar'))
    programs.clean()
    return times


def bench_extract(programs, megabytes, repeat, check):
    tree = os.path.join(programs.work, 'extract-tree')
    write_tree(tree, megabytes)
    archive = os.path.join(programs.work, 'extract.tar')
    subprocess.run(['tar', '-cf', archive, '.'], cwd=tree, check=True)
    shutil.rmtree(tree)
    times = extract_all(programs, archive, repeat, check, 'extract')
    size = os.path.getsize(archive)
    remove(archive)
    return 'extract all of %d MB, large files' % (size >> 20), times


def bench_small(programs, files, repeat, check):
    tree = os.path.join(programs.work, 'small-tree')
    data = os.urandom(1000)
    for i in range(files):
        folder = os.path.join(tree, 'd%04d' % (i // 1000))
        if i % 1000 == 0:
            os.makedirs(folder)
        with open(os.path.join(folder, 'f%06d.txt' % i), 'wb') as out:
            out.write(data)
    archive = os.path.join(programs.work, 'small.tar')
    subprocess.run(['tar', '-cf', archive, '.'], cwd=tree, check=True)
    shutil.rmtree(tree)
    times = extract_all(programs, archive, repeat, check, 'small')
    remove(archive)
    return 'extract %d files of 1,000 bytes' % files, times


def bench_real(programs, repeat, check):
    archive = os.path.join(programs.work, 'real.tar')
    folders = [folder for folder in ('usr/share', 'usr/include') if os.path.isdir('/' + folder)]
    # Files that cannot be read (or vanish while being read) are left out; the archive stays usable.
    subprocess.run(['tar', '-cf', archive, '--ignore-failed-read', '--warning=none'] + folders, cwd='/',
                   stderr=subprocess.DEVNULL)
    size = os.path.getsize(archive)
    times = extract_all(programs, archive, repeat, check, 'real')
    remove(archive)
    return 'extract %d MB of /usr/share, include' % (size >> 20), times


def bench_last(programs, members, megabytes, repeat, check):
    archive = os.path.join(programs.work, 'mixed.tar')
    last = write_archive(archive, members, megabytes)
    size = os.path.getsize(archive)
    times = timed_in_turn(programs.extracting(['-x', '-f', archive, last], ['-x', '-f', archive, last],
                                              ['-E', '-x', '-f', archive, last]), repeat)
    if check:
        for name in ('bsdtar', 'TAR.EXE'):
            programs.check_trees('last', ('GNU tar', name))
    programs.clean()
    remove(archive)
    return 'last of %d members, %d MB, no -D' % (members, size >> 20), times


def bench_seek(programs, megabytes, repeat, check):
    work = programs.work
    tree = os.path.join(work, 'seek-tree')
    write_tree(tree, megabytes)
    archive = os.path.join(work, 'seek.tar')
    subprocess.run(['tar', '-cf', archive, '.'], cwd=tree, check=True)
    shutil.rmtree(tree)
    last = os.path.join(work, 'last')
    os.makedirs(os.path.join(last, 'zz'))
    with open(os.path.join(last, 'zz', 'last member.txt'), 'w') as out:
        out.write('the last member\n')
    subprocess.run(['tar', '-rf', archive, './zz/last member.txt'], cwd=last, check=True)
    catalogue = os.path.join(work, 'seek.dir')
    with open(catalogue, 'wb') as out:
        subprocess.run([programs.ours['TAR.EXE'], '-t', '-R', '-f', archive], stdout=out, check=True)
    names = os.path.join(work, 'seek.list')
    with open(names, 'w') as out:
        out.write('./zz/last member.txt\n')
    extracting = programs.extracting(['--no-seek', '-x', '-p', '-f', archive, '-T', names],
                                     ['-x', '-p', '-f', archive, '-T', names],
                                     ['-p', '-pp', '-E', '-D' + catalogue, '-x', '-f', archive, '-T', names])
    extracting['GNU tar seeking'] = (['tar', '-x', '-p', '-f', archive, '-T', names], programs.folder('GNU tar'),
                                     functools.partial(fresh, programs.folder('GNU tar')), None)
    times = timed_in_turn(extracting, repeat)
    if check:
        programs.check_trees('seek')
    size = os.path.getsize(archive)
    programs.clean()
    remove(last, archive, catalogue, names)
    return 'last member of %d MB, -D' % (size >> 20), times


def bench_list(programs, archive, members, repeat, check):
    times = timed_in_turn(programs.extracting(['-tvR', '-f', archive], ['-tv', '-f', archive],
                                              ['-t', '-R', '-f', archive], listing=True), repeat)
    if check:
        def lines(name):
            with open(programs.folder(name) + '.lst', 'rb') as listing:
                return sum(1 for _ in listing)
        if lines('GNU tar') != lines('TAR.EXE') + 1:  # GNU adds its "Block of NULs" line
            sys.exit('list: the listings differ in length')
    programs.clean()
    return 'list %d members, -t -R' % members, times


def bench_names(programs, archive, members, count, repeat, check):
    """count names, spread evenly over the archive that write_many_members made, extracted with -T."""
    names = os.path.join(programs.work, 'names.list')
    step = max(1, members // count)
    with open(names, 'wb') as out:
        for member in range(step // 2, members, step)[:count]:
            folder, index = divmod(member, 1000)
            if index > 0:  # the first of each thousand is the folder itself
                out.write(b'data/d%04d/file%03d.txt\n' % (folder, index - 1))
    times = timed_in_turn(programs.extracting(['-x', '-p', '-f', archive, '-T', names],
                                              ['-x', '-p', '-f', archive, '-T', names],
                                              ['-p', '-pp', '-x', '-f', archive, '-T', names]), repeat)
    if check:
        programs.check_trees('names')
    programs.clean()
    remove(names)
    return '%d names of %d members, -T' % (count, members), times


def print_rows(rows, ours):
    print('%-38s %9s %9s %9s %8s %8s %9s' % ('benchmark', 'GNU tar s', 'bsdtar s', 'TAR.EXE s', 'x GNU', 'x bsdtar',
                                            'x faster'))
    for key, label, times in rows:
        gnu = times['GNU tar seeking'] if key == 'seek' else times['GNU tar']
        for name in ours:
            ratio = times[name] / min(gnu, times['bsdtar'])
            print('%-38s %9.3f %9.3f %9.3f %8.3f %8.3f %9.3f %s' % (
                label if name == 'TAR.EXE' else '  the same, TAR.EXE before', gnu, times['bsdtar'], times[name],
                times[name] / gnu, times[name] / times['bsdtar'], ratio,
                '' if name != 'TAR.EXE' else 'above %g' % TARGET if ratio > TARGET else 'ok'))
        if key == 'seek':
            print('%-38s %9.3f %9s %9.3f %8.3f' % ('  (GNU tar --no-seek, as from a tape)', times['GNU tar'], '',
                                                 times['TAR.EXE'], times['TAR.EXE'] / times['GNU tar']))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--tar-exe', required=True, help='the TAR.EXE to measure')
    parser.add_argument('--before', help='an earlier TAR.EXE to measure beside it')
    parser.add_argument('--extract-mb', type=int, default=1024)
    parser.add_argument('--seek-mb', type=int, default=2048)
    parser.add_argument('--skip-mb', type=int, default=1100)
    parser.add_argument('--skip-members', type=int, default=80000)
    parser.add_argument('--members', type=int, default=1000000)
    parser.add_argument('--names', type=int, default=1000)
    parser.add_argument('--small-files', type=int, nargs='*', default=[10000, 100000],
                        help='file counts of the small-files archives (none: leave the case out)')
    parser.add_argument('--real-data', action='store_true',
                        help='also extract an archive of /usr/share and /usr/include, made on the fly')
    parser.add_argument('--only', nargs='*', choices=ROWS, help='measure only these rows')
    parser.add_argument('--repeat', type=int, default=3)
    parser.add_argument('--work', help='folder for the temporary data (default: the system temporary folder)')
    parser.add_argument('--check', action='store_true', help='also check that the programs gave the same result')
    options = parser.parse_args()
    wanted = set(options.only or ROWS)
    if not options.real_data:
        wanted.discard('real')
    repeat, check = options.repeat, options.check

    work = tempfile.mkdtemp(prefix='tar-bench-', dir=options.work)
    programs = Programs(work, os.path.abspath(options.tar_exe), options.before and os.path.abspath(options.before))
    rows = []
    try:
        if 'extract' in wanted:
            rows.append(('extract',) + bench_extract(programs, options.extract_mb, repeat, check))
        if 'small' in wanted:
            for files in options.small_files:
                rows.append(('small',) + bench_small(programs, files, repeat, check))
        if 'real' in wanted:
            rows.append(('real',) + bench_real(programs, repeat, check))
        if 'last' in wanted:
            rows.append(('last',) + bench_last(programs, options.skip_members, options.skip_mb, repeat, check))
        if 'seek' in wanted:
            rows.append(('seek',) + bench_seek(programs, options.seek_mb, repeat, check))
        if wanted & {'list', 'names'}:
            archive = os.path.join(work, 'many.tar')
            write_many_members(archive, options.members)
            if 'list' in wanted:
                rows.append(('list',) + bench_list(programs, archive, options.members, repeat, check))
            if 'names' in wanted:
                rows.append(('names',) + bench_names(programs, archive, options.members, options.names, repeat, check))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print_rows(rows, programs.ours)


if __name__ == '__main__':
    main()
