#!/usr/bin/env python3
"""A restore of a few chosen files out of a large archive: Kobrant's job beside GNU tar, in one run.

The archive, written member by member straight into the work folder, holds --members members (one
directory header and its files per folder, 1,000 to a folder): mostly files of up to 400 bytes and
one file of 100 KiB in each folder, about a gigabyte for a million members. TAR.EXE -t -R writes its
catalogue. --restore files are chosen, spread evenly over the archive, a few to a folder.

  job       kobrant_job_bench: the catalogue loaded into the browser, the marks set through the
            records as the user's toggles set them, then the main window's Start command; timed from
            Start until the job has ended (TAR.EXE -D with the catalogue, the list file, the output)
  gnu tar   GNU tar extracting the same names with -T from the same archive file; for scale, also
            GNU tar extracting the last name alone, which reads every header of the archive

  found     the same restore as a user marks by a search: kobrant_job_bench found, the piece
            FOUND_PIECE (one file in each folder) typed and Enter pressed, Mark all found, Start;
            the whole road, from Enter until the job has ended, beside GNU tar -x -T on the names of
            the catalogue that hold the piece (goal: at most FOUND_TARGET of GNU tar)

Each time is the best of --repeat runs; the ratio is the job's time over GNU tar's. --check also
compares the two restored trees. The archive and its catalogue stay in --work (made again when
their parameters change), so that later runs skip making them; the restored trees are removed.
"""
import argparse
import hashlib
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from bench_support import fresh, ustar_header  # noqa: E402

TARGET = 0.25
FOUND_PIECE = 'f123.txt'
FOUND_TARGET = 0.1
PER_FOLDER = 1000          # members to a folder, its own header included
LARGE_FILE = 500           # the file number that is large in each folder
LARGE_SIZE = 100 << 10


def file_name(folder, number):
    return 'data/d%04d/f%03d.txt' % (folder, number)


def file_size(folder, number):
    return LARGE_SIZE if number == LARGE_FILE else (folder * 7 + number * 13) % 401


def write_archive(path, members):
    payload = os.urandom(LARGE_SIZE)
    with open(path, 'wb', buffering=1 << 20) as out:
        out.write(ustar_header(b'data/', 0, b'5', 0o755))
        written, folder = 1, 0
        while written < members:
            out.write(ustar_header(b'data/d%04d/' % folder, 0, b'5', 0o755))
            written += 1
            for number in range(1, min(PER_FOLDER, members - written + 1)):
                size = file_size(folder, number)
                out.write(ustar_header(file_name(folder, number).encode(), size))
                out.write(payload[:size] + b'\0' * (-size % 512))
                written += 1
            folder += 1
        out.write(b'\0' * 10240)
    return folder


def chosen_names(folders, count):
    """`count` files spread evenly over the archive; every tenth is a folder's large file."""
    files = folders * (PER_FOLDER - 1)
    names = {}
    for i in range(min(count, files)):
        folder, number = divmod(i * files // count, PER_FOLDER - 1)
        large = file_name(folder, LARGE_FILE)
        names[large if i % 10 == 9 and large not in names else file_name(folder, number + 1)] = None
    return list(names)


def prepared_data(work, tar_exe, members):
    """The archive and its catalogue in `work`, made again only when missing or made otherwise."""
    stamp_path = os.path.join(work, 'stamp.json')
    with open(tar_exe, 'rb') as program:
        stamp = {'members': members, 'per_folder': PER_FOLDER, 'tar_exe': hashlib.sha256(program.read()).hexdigest()}
    archive, catalogue = os.path.join(work, 'archive.tar'), os.path.join(work, 'archive.dir')
    try:
        with open(stamp_path) as existing:
            if json.load(existing) == stamp and os.path.exists(archive) and os.path.exists(catalogue):
                return archive, catalogue, (members + PER_FOLDER - 2) // PER_FOLDER
    except (OSError, ValueError):
        pass
    os.makedirs(work, exist_ok=True)
    start = time.perf_counter()
    folders = write_archive(archive, members)
    with open(catalogue, 'wb') as out:
        subprocess.run([tar_exe, '-t', '-R', '-f', archive], stdout=out, check=True)
    print('made %d members (%d MB) and the catalogue in %.1f s' % (members, os.path.getsize(archive) >> 20,
                                                                      time.perf_counter() - start), file=sys.stderr)
    with open(stamp_path, 'w') as out:
        json.dump(stamp, out)
    return archive, catalogue, folders


def gnu_tar_run(archive, names_file, into, names=None):
    """GNU tar extracting the names of `names_file`, or the `names` given on its command line."""
    fresh(into)
    start = time.perf_counter()
    chosen = names if names is not None else ['-T', names_file]
    result = subprocess.run(['tar', '-x', '-p', '-f', archive] + chosen, cwd=into, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit('GNU tar failed (%d): %s' % (result.returncode, result.stderr.decode(errors='replace')))
    return elapsed


def job_run(job_bench, catalogue, names_file, archive, into):
    fresh(into)
    result = subprocess.run([job_bench, 'restore', catalogue, names_file, archive, into], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    if result.returncode != 0:
        sys.exit('kobrant_job_bench failed (%d):\n%s%s' % (result.returncode, result.stdout.decode(errors='replace'),
                                                          result.stderr.decode(errors='replace')))
    figures = dict(line.split(' ', 1) for line in result.stdout.decode().splitlines() if ' ' in line)
    return float(figures['job_seconds']), float(figures['marking_seconds'])


def found_names(catalogue):
    """The files of the catalogue whose name holds FOUND_PIECE, as the search finds them."""
    with open(catalogue, 'rb') as lines:
        paths = [line.split()[-1].decode() for line in lines if line.strip()]
    return [path for path in paths if FOUND_PIECE in path.rsplit('/', 1)[-1]]


def found_run(job_bench, catalogue, count, archive, into):
    fresh(into)
    result = subprocess.run([job_bench, 'found', catalogue, FOUND_PIECE, str(count), archive, into],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        sys.exit('kobrant_job_bench found failed (%d):\n%s%s' % (
            result.returncode, result.stdout.decode(errors='replace'), result.stderr.decode(errors='replace')))
    return {key: float(value) for key, value in
            (line.split(' ', 1) for line in result.stdout.decode().splitlines() if ' ' in line)}


def files_below(top):
    found = {}
    for folder, _, files in os.walk(top):
        for name in files:
            path = os.path.join(folder, name)
            status = os.lstat(path)
            with open(path, 'rb') as data:
                found[os.path.relpath(path, top)] = (stat.S_IMODE(status.st_mode), int(status.st_mtime),
                                                     hashlib.sha256(data.read()).hexdigest())
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--job-bench', required=True, help='the kobrant_job_bench binary')
    parser.add_argument('--tar-exe', required=True, help="the TAR.EXE that writes the catalogue")
    parser.add_argument('--members', type=int, default=1000000)
    parser.add_argument('--restore', type=int, default=1000, help='how many files to restore')
    parser.add_argument('--repeat', type=int, default=3)
    parser.add_argument('--work', help='folder for the archive, kept between runs (default: a temporary one)')
    parser.add_argument('--check', action='store_true', help='also check that both restored the same files')
    options = parser.parse_args()
    work = options.work or tempfile.mkdtemp(prefix='job-bench-')
    try:
        archive, catalogue, folders = prepared_data(work, os.path.abspath(options.tar_exe), options.members)
        size = os.path.getsize(archive)
        names = chosen_names(folders, options.restore)
        names_file = os.path.join(work, 'names.lst')
        with open(names_file, 'w') as out:
            out.write(''.join(name + '\n' for name in names))
        gnu_dir, job_dir = os.path.join(work, 'gnu'), os.path.join(work, 'job')
        gnu, job, marking, one = None, None, None, None
        for _ in range(options.repeat):
            one_time = gnu_tar_run(archive, None, gnu_dir, names[-1:])
            one = one_time if one is None else min(one, one_time)
            gnu_time = gnu_tar_run(archive, names_file, gnu_dir)
            job_time, marking_time = job_run(os.path.abspath(options.job_bench), catalogue, names_file, archive, job_dir)
            gnu = gnu_time if gnu is None else min(gnu, gnu_time)
            if job is None or job_time < job:
                job, marking = job_time, marking_time
        if options.check:
            restored, expected = files_below(job_dir), files_below(gnu_dir)
            if restored != expected or len(restored) != len(names):
                sys.exit('the job restored %d files, GNU tar %d, of %d names; they %s' % (
                    len(restored), len(expected), len(names), 'agree' if restored == expected else 'differ'))
        found = found_names(catalogue)
        found_file = os.path.join(work, 'found.lst')
        with open(found_file, 'w') as out:
            out.write(''.join(name + '\n' for name in found))
        gnu_found, road = None, None
        for _ in range(options.repeat):
            gnu_time = gnu_tar_run(archive, found_file, gnu_dir)
            gnu_found = gnu_time if gnu_found is None else min(gnu_found, gnu_time)
            figures = found_run(os.path.abspath(options.job_bench), catalogue, len(found), archive, job_dir)
            if road is None or figures['whole_seconds'] < road['whole_seconds']:
                road = figures
        if options.check:
            restored, expected = files_below(job_dir), files_below(gnu_dir)
            if restored != expected or len(restored) != len(found):
                sys.exit('through Mark all found the job restored %d files, GNU tar %d, of %d names' % (
                    len(restored), len(expected), len(found)))
        for folder in (gnu_dir, job_dir):
            shutil.rmtree(folder, ignore_errors=True)
    finally:
        if not options.work:
            shutil.rmtree(work, ignore_errors=True)

    print('restore %d of %d members (%d MB), best of %d' % (len(names), options.members, size >> 20, options.repeat))
    print('%-44s %10s' % ('', 'seconds'))
    print('%-44s %10.3f' % ('GNU tar -x -T names', gnu))
    print('%-44s %10.3f' % ('  (GNU tar -x of the last name alone)', one))
    print('%-44s %10.3f' % ('Kobrant job, Start to end (TAR.EXE -D)', job))
    print('%-44s %10.3f' % ('  (marking the files before, not counted)', marking))
    print('ratio: %.3f (target: at most %g)' % (job / gnu, TARGET))
    print()
    print('restore the %d files whose name holds "%s", found by a search, best of %d' % (
        len(found), FOUND_PIECE, options.repeat))
    print('%-44s %10.3f' % ('GNU tar -x -T names', gnu_found))
    print('%-44s %10.3f' % ('Kobrant: Enter, Mark all found, Start to end', road['whole_seconds']))
    print('%-44s %10.3f' % ('  search, Enter to every result listed', road['search_seconds']))
    print('%-44s %10.3f' % ('  Mark all found (longest stall %.0f ms)' % road['mark_all_found_stall_ms'],
                            road['mark_all_found_seconds']))
    print('%-44s %10.3f' % ('  job, Start to end', road['job_seconds']))
    print('ratio: %.3f (goal: at most %g)' % (road['whole_seconds'] / gnu_found, FOUND_TARGET))


if __name__ == '__main__':
    main()
