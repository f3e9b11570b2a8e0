#!/usr/bin/env python3
"""TAR.EXE beside GNU tar, in one run, on data made on the fly in a temporary folder:

  extract   extracting all of an archive of about --extract-mb megabytes
  seek      extracting the last member of an archive of about --seek-mb megabytes, TAR.EXE with -D and
            the block-numbered catalogue; GNU tar as it reads a regular file (skipping data by seeking)
            and with --no-seek, as it has to read a tape
  list      listing an archive of --members members, TAR.EXE -t -R against GNU tar -tvR
  small     extracting archives of many files of 1,000 bytes, 1,000 to a folder: one of each count
            that --small-files gives (10,000 and 100,000 by default)
  real      with --real-data: extracting GNU tar's archive of /usr/share and /usr/include (about a
            gigabyte of system data), made in the temporary folder

Each time is the best of --repeat runs; the ratios are TAR.EXE's time over GNU tar's. The temporary
folder is removed at the end.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

TARGETS = {'extract': 1.1, 'seek': 0.05, 'list': 1.0, 'small': 1.0, 'real': 1.0}


def timed(command, cwd, repeat, before=None, stdout=None):
    best = None
    for _ in range(repeat):
        if before:
            before()
        with open(stdout or os.devnull, 'wb') as out:
            start = time.perf_counter()
            result = subprocess.run(command, cwd=cwd, stdout=out, stderr=subprocess.PIPE)
            elapsed = time.perf_counter() - start
        if result.returncode != 0:
            sys.exit('failed (%d): %s\n%s' % (result.returncode, ' '.join(command), result.stderr.decode(errors='replace')))
        best = elapsed if best is None else min(best, elapsed)
    return best


def fresh(path):
    def make():
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
    return make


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


def ustar_header(name, size, kind=b'0', mode=0o644):
    header = bytearray(512)
    header[0:len(name)] = name
    header[100:108] = b'%07o\0' % mode
    header[108:124] = b'0001750\0' b'0001750\0'
    header[124:136] = b'%011o\0' % size
    header[136:148] = b'%011o\0' % 1700000000
    header[148:156] = b' ' * 8
    header[156:157] = kind
    header[257:265] = b'ustar\x0000'
    header[265:269] = b'user'
    header[297:302] = b'group'
    header[148:155] = b'%06o\0' % sum(header)
    return bytes(header)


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


def bench_extract(work, tar_exe, megabytes, repeat, check):
    tree = os.path.join(work, 'extract-tree')
    write_tree(tree, megabytes)
    archive = os.path.join(work, 'extract.tar')
    subprocess.run(['tar', '-cf', archive, '.'], cwd=tree, check=True)
    shutil.rmtree(tree)
    gnu_dir, our_dir = os.path.join(work, 'gnu'), os.path.join(work, 'ours')
    gnu = timed(['tar', '-x', '-p', '-v', '-f', archive], gnu_dir, repeat, fresh(gnu_dir))
    ours = timed([tar_exe, '-p', '-pp', '-v', '-x', '-f', archive], our_dir, repeat, fresh(our_dir))
    if check and not same_tree(gnu_dir, our_dir):
        sys.exit('extract: the trees differ')
    size = os.path.getsize(archive)
    for path in (gnu_dir, our_dir, archive):
        shutil.rmtree(path, ignore_errors=True) if os.path.isdir(path) else os.remove(path)
    return 'extract all of %d MB' % (size >> 20), gnu, ours


def extract_side_by_side(work, tar_exe, archive, repeat, check, what):
    gnu_dir, our_dir = os.path.join(work, 'gnu'), os.path.join(work, 'ours')
    gnu = timed(['tar', '-x', '-p', '-v', '-f', archive], gnu_dir, repeat, fresh(gnu_dir))
    ours = timed([tar_exe, '-p', '-pp', '-v', '-x', '-f', archive], our_dir, repeat, fresh(our_dir))
    if check and not same_tree(gnu_dir, our_dir):
        sys.exit('%s: the trees differ' % what)
    for path in (gnu_dir, our_dir):
        shutil.rmtree(path, ignore_errors=True)
    return gnu, ours


def bench_small(work, tar_exe, files, repeat, check):
    tree = os.path.join(work, 'small-tree')
    data = os.urandom(1000)
    for i in range(files):
        folder = os.path.join(tree, 'd%04d' % (i // 1000))
        if i % 1000 == 0:
            os.makedirs(folder)
        with open(os.path.join(folder, 'f%06d.txt' % i), 'wb') as out:
            out.write(data)
    archive = os.path.join(work, 'small.tar')
    subprocess.run(['tar', '-cf', archive, '.'], cwd=tree, check=True)
    shutil.rmtree(tree)
    gnu, ours = extract_side_by_side(work, tar_exe, archive, repeat, check, 'small')
    os.remove(archive)
    return 'extract %d files of 1,000 bytes' % files, gnu, ours


def bench_real(work, tar_exe, repeat, check):
    archive = os.path.join(work, 'real.tar')
    folders = [folder for folder in ('usr/share', 'usr/include') if os.path.isdir('/' + folder)]
    # Files that cannot be read (or vanish while being read) are left out; the archive stays usable.
    subprocess.run(['tar', '-cf', archive, '--ignore-failed-read', '--warning=none'] + folders, cwd='/',
                   stderr=subprocess.DEVNULL)
    size = os.path.getsize(archive)
    gnu, ours = extract_side_by_side(work, tar_exe, archive, repeat, check, 'real')
    os.remove(archive)
    return 'extract %d MB of /usr/share, include' % (size >> 20), gnu, ours


def bench_seek(work, tar_exe, megabytes, repeat, check):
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
        subprocess.run([tar_exe, '-t', '-R', '-f', archive], stdout=out, check=True)
    names = os.path.join(work, 'seek.list')
    with open(names, 'w') as out:
        out.write('./zz/last member.txt\n')
    gnu_dir, our_dir = os.path.join(work, 'gnu'), os.path.join(work, 'ours')
    gnu_seeking = timed(['tar', '-x', '-p', '-f', archive, '-T', names], gnu_dir, repeat, fresh(gnu_dir))
    gnu = timed(['tar', '--no-seek', '-x', '-p', '-f', archive, '-T', names], gnu_dir, repeat, fresh(gnu_dir))
    ours = timed([tar_exe, '-p', '-pp', '-E', '-D' + catalogue, '-x', '-f', archive, '-T', names], our_dir, repeat,
                 fresh(our_dir))
    if check and not same_tree(gnu_dir, our_dir):
        sys.exit('seek: the trees differ')
    size = os.path.getsize(archive)
    for path in (gnu_dir, our_dir, last):
        shutil.rmtree(path)
    for path in (archive, catalogue, names):
        os.remove(path)
    return ('last member of %d MB, -D' % (size >> 20), gnu, ours, gnu_seeking)


def bench_list(work, tar_exe, members, repeat, check):
    archive = os.path.join(work, 'many.tar')
    write_many_members(archive, members)
    gnu_listing, our_listing = os.path.join(work, 'gnu.lst'), os.path.join(work, 'ours.lst')
    gnu = timed(['tar', '-tvR', '-f', archive], work, repeat, stdout=gnu_listing)
    ours = timed([tar_exe, '-t', '-R', '-f', archive], work, repeat, stdout=our_listing)
    if check:
        with open(gnu_listing, 'rb') as g, open(our_listing, 'rb') as o:
            if sum(1 for _ in g) != sum(1 for _ in o) + 1:  # GNU adds its "Block of NULs" line
                sys.exit('list: the listings differ in length')
    for path in (archive, gnu_listing, our_listing):
        os.remove(path)
    return 'list %d members, -t -R' % members, gnu, ours


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--tar-exe', required=True, help='the TAR.EXE to measure')
    parser.add_argument('--extract-mb', type=int, default=1024)
    parser.add_argument('--seek-mb', type=int, default=2048)
    parser.add_argument('--members', type=int, default=1000000)
    parser.add_argument('--small-files', type=int, nargs='*', default=[10000, 100000],
                        help='file counts of the small-files archives (none: leave the case out)')
    parser.add_argument('--real-data', action='store_true',
                        help='also extract an archive of /usr/share and /usr/include, made on the fly')
    parser.add_argument('--repeat', type=int, default=3)
    parser.add_argument('--work', help='folder for the temporary data (default: the system temporary folder)')
    parser.add_argument('--check', action='store_true', help='also check that both programs gave the same result')
    options = parser.parse_args()
    tar_exe = os.path.abspath(options.tar_exe)

    work = tempfile.mkdtemp(prefix='tar-bench-', dir=options.work)
    try:
        rows = [
            ('extract',) + bench_extract(work, tar_exe, options.extract_mb, options.repeat, options.check),
            ('seek',) + bench_seek(work, tar_exe, options.seek_mb, options.repeat, options.check),
            ('list',) + bench_list(work, tar_exe, options.members, options.repeat, options.check),
        ]
        for files in options.small_files:
            rows.append(('small',) + bench_small(work, tar_exe, files, options.repeat, options.check))
        if options.real_data:
            rows.append(('real',) + bench_real(work, tar_exe, options.repeat, options.check))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print('%-38s %10s %10s %8s %8s' % ('benchmark', 'GNU tar s', 'TAR.EXE s', 'ratio', 'target'))
    for key, label, gnu, ours, *extra in rows:
        print('%-38s %10.3f %10.3f %8.3f %8s' % (label, gnu, ours, ours / gnu, '<= %g' % TARGETS[key]))
        if extra:
            print('%-38s %10.3f %10.3f %8.3f %8s' % ('  (GNU tar seeking in the file)', extra[0], ours,
                                                   ours / extra[0], ''))


if __name__ == '__main__':
    main()
