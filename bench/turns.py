#!/usr/bin/env python3
"""Runs our command and a peer's command in turn and prints one row of the compare table.

    turns.py [options] NAME -- PEER COMMAND... -- OUR COMMAND...
    turns.py --values NAME OURS_MS PEER_MS OURS_CPU_MS PEER_CPU_MS [options]

Each run is a whole process: wall time from its start to its end, CPU time (user + system)
from the kernel's accounting of that child (wait4). The two commands alternate, the peer
first in even turns and ours first in odd ones, so that the machine's load falls on both
alike; the row holds the medians. A run that exits non-zero (or on a signal) is an error:
the row is not printed, its output is shown, and the exit status is 3. The second form
records a row whose times were measured in some other like-for-like way (both in memory).

Options: --runs N (default $BLC_BENCH_RUNS or 11), --warmup N (1), --pin CPU (run both
pinned to that core; default $BLC_BENCH_PIN), --target wall:R or cpu:R (the ratio ours /
peer must be at most R; shown in the table, never an error), --peer NAME (shown), --note T.
Rows are printed and, when $BLC_BENCH_TABLE names a file, appended to it as tab-separated
fields: name, ours wall, peer wall, wall ratio, ours cpu, peer cpu, cpu ratio, peer,
target, state, note.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(cmd, pin, log):
    """Runs cmd once; returns (wall ms, cpu ms) or raises RuntimeError with its output."""
    def child_setup():
        if pin is not None:
            os.sched_setaffinity(0, {pin})
    log.seek(0)
    log.truncate()
    t0 = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=log, stdin=subprocess.DEVNULL,
                            preexec_fn=child_setup)
    _, status, ru = os.wait4(proc.pid, 0)
    t1 = time.perf_counter()
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        log.seek(0)
        text = log.read().decode(errors='replace')[-2000:]
        raise RuntimeError('%s exited with %d\n%s' % (' '.join(cmd), proc.returncode, text))
    return (t1 - t0) * 1000.0, (ru.ru_utime + ru.ru_stime) * 1000.0


def ratio(a, b):
    return a / b if b > 0 else float('nan')


def judge(target, wall_r, cpu_r):
    if not target:
        return '', ''
    kind, _, limit = target.partition(':')
    r = cpu_r if kind == 'cpu' else wall_r
    return '%s<=%s' % (kind, limit), ('met' if r <= float(limit) else 'missed')


def emit(name, ow, pw, oc, pc, peer, target, note):
    wr, cr = ratio(ow, pw), ratio(oc, pc)
    tgt, state = judge(target, wr, cr)
    line = '%-34s %9.1f %9.1f %6.2f | %9.1f %9.1f %6.2f  %-10s %s %s' % (
        name, ow, pw, wr, oc, pc, cr, peer, (tgt + ' ' + state).strip(), note)
    print(line.rstrip(), flush=True)
    table = os.environ.get('BLC_BENCH_TABLE')
    if table:
        with open(table, 'a') as f:
            f.write('\t'.join([name, '%.1f' % ow, '%.1f' % pw, '%.2f' % wr, '%.1f' % oc, '%.1f' % pc,
                               '%.2f' % cr, peer, tgt, state, note]) + '\n')


def main(argv):
    opts = {'runs': int(os.environ.get('BLC_BENCH_RUNS', '11')), 'warmup': 1,
            'pin': os.environ.get('BLC_BENCH_PIN') or None, 'target': '', 'peer': '', 'note': ''}
    args = []
    values = False
    i = 0
    while i < len(argv) and argv[i] != '--':
        a = argv[i]
        if a == '--values':
            values = True
        elif a.startswith('--') and a[2:] in opts:
            opts[a[2:]] = argv[i + 1]
            i += 1
        else:
            args.append(a)
        i += 1
    if values:
        name, ow, pw, oc, pc = args[0], *map(float, args[1:5])
        emit(name, ow, pw, oc, pc, opts['peer'], opts['target'], opts['note'])
        return 0
    rest = argv[i + 1:]
    if '--' not in rest or not args:
        print(__doc__, file=sys.stderr)
        return 2
    cut = rest.index('--')
    peer_cmd, our_cmd = rest[:cut], rest[cut + 1:]
    name = args[0]
    pin = int(opts['pin']) if opts['pin'] is not None else None
    peer = opts['peer'] or os.path.basename(peer_cmd[0])
    samples = {'ours': [], 'peer': []}
    with tempfile.TemporaryFile() as log:
        try:
            for _ in range(int(opts['warmup'])):
                run_once(peer_cmd, pin, log)
                run_once(our_cmd, pin, log)
            for k in range(int(opts['runs'])):
                order = [('peer', peer_cmd), ('ours', our_cmd)]
                if k % 2:
                    order.reverse()
                for side, cmd in order:
                    samples[side].append(run_once(cmd, pin, log))
        except RuntimeError as e:
            print('ERROR %s: %s' % (name, e), file=sys.stderr)
            table = os.environ.get('BLC_BENCH_TABLE')
            if table:
                with open(table, 'a') as f:
                    f.write('\t'.join([name, '', '', '', '', '', '', peer, opts['target'], 'ERROR',
                                       str(e).splitlines()[0]]) + '\n')
            return 3
    med = {s: (statistics.median(w for w, _ in v), statistics.median(c for _, c in v)) for s, v in samples.items()}
    emit(name, med['ours'][0], med['peer'][0], med['ours'][1], med['peer'][1], peer, opts['target'], opts['note'])
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
