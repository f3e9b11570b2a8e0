"""What the benchmark scripts share: empty work folders, timed runs of a command, ustar headers, and the
options and clean-up of the start-up benchmarks."""
import os
import shutil
import subprocess
import sys
import time


def fresh(path):
    """Makes `path` an empty folder, removing whatever was there."""
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)


def run_once(command, cwd, before=None, stdout=None):
    """Seconds that one run of `command` took, its output into the file `stdout` (or nowhere); a
    failing run ends the script with its error output. `before` runs first, untimed."""
    if before:
        before()
    with open(stdout or os.devnull, 'wb') as out:
        start = time.perf_counter()
        result = subprocess.run(command, cwd=cwd, stdout=out, stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit('failed (%d): %s\n%s' % (result.returncode, ' '.join(command), result.stderr.decode(errors='replace')))
    return elapsed


def ustar_header(name, size, kind=b'0', mode=0o644, mtime=1700000000):
    """The 512-byte ustar header of a member `name` (bytes), owned by user and group 1000."""
    block = bytearray(512)
    block[0:len(name)] = name
    block[100:108] = b'%07o\0' % mode
    block[108:124] = b'0001750\0' b'0001750\0'
    block[124:136] = b'%011o\0' % size
    block[136:148] = b'%011o\0' % mtime
    block[148:156] = b' ' * 8
    block[156:157] = kind
    block[257:265] = b'ustar\x0000'
    block[265:269] = b'user'
    block[297:302] = b'group'
    block[148:155] = b'%06o\0' % sum(block)
    return bytes(block)


def add_startup_options(parser, limit):
    """The options of the start-up benchmarks: the build, the archive's size, the repeats, the time one
    start may take and the work folder that keeps the archive between runs."""
    parser.add_argument('--program-dir', required=True, help="the build's program folder")
    parser.add_argument('--members', type=int, default=1000000)
    parser.add_argument('--repeat', type=int, default=3)
    parser.add_argument('--limit', type=float, default=limit, help='seconds one start may take at most')
    parser.add_argument('--work', help='folder for the archive, kept between runs (default: a temporary one)')


def clean_work(work, kept, folders):
    """After a run: the run's `folders` leave a `kept` work folder, whose archive stays for the next run;
    a work folder of the run's own goes whole."""
    if kept:
        for folder in folders:
            shutil.rmtree(os.path.join(work, folder), ignore_errors=True)
    else:
        shutil.rmtree(work, ignore_errors=True)
