"""Wall-clock timing of a command for the scripts that time other tools
beside ours: the best of several runs, output discarded."""
import subprocess
import time


def best_time(cmd, runs=5, warm=False):
    """Best of `runs` runs in seconds; with warm, one untimed run first (file cache)."""
    if warm:
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        best = min(best, time.perf_counter() - start)
    return best
