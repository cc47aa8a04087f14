"""Linux-side figures of Wine processes, for the benchmarks (bench/footprint, and any bench
tool that measures a program under Wine). A Wine process is an ordinary Linux process: its
memory and CPU time are read from /proc.

    from wineproc import memory, private_by_mapping, cpu_seconds, wineserver_of, visible_window
    python3 bench/wineproc.py PID       # prints the figures of one process
"""
import os
import subprocess
import sys
import time


def _fields(path):
    out = {}
    with open(path) as f:
        for line in f:
            key, _, rest = line.partition(":")
            parts = rest.split()
            if parts and parts[0].isdigit():
                out[key.strip()] = int(parts[0])
    return out


def memory(pid):
    """Memory of a process in KiB: Pss (proportional set size: its private pages plus its
    share of shared ones) and Private (Private_Clean + Private_Dirty) from smaps_rollup; Rss
    and RssAnon from status."""
    rollup = _fields(f"/proc/{pid}/smaps_rollup")
    status = _fields(f"/proc/{pid}/status")
    return {
        "pss": rollup.get("Pss", 0),
        "private": rollup.get("Private_Clean", 0) + rollup.get("Private_Dirty", 0),
        "rss": status.get("VmRSS", 0),
        "rss_anon": status.get("RssAnon", 0),
    }


def private_by_mapping(pid):
    """Private KiB (Private_Clean + Private_Dirty) of a process by what is mapped: a file's
    name (an image or a font), or "[anon]" for anonymous memory, "[heap]" for the Linux-side
    heap. Where a process's private memory goes, mapping by mapping."""
    out = {}
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            head = line.split()
            if "-" in head[0] and len(head) >= 5 and ":" not in head[0]:
                name = os.path.basename(head[5]) if len(head) > 5 else "[anon]"
                if name.startswith("tmpmap-"):
                    name = "wineserver mappings"  # named anew for each process
            elif head[0] in ("Private_Clean:", "Private_Dirty:"):
                out[name] = out.get(name, 0) + int(head[1])
    return out


def cpu_seconds(pid):
    """CPU time a process has used so far, all its threads together, in seconds: the sum of
    the threads' run times from schedstat (nanoseconds), so threads that already ended are
    not counted; utime + stime of /proc/PID/stat (which counts them, in clock ticks) where
    schedstat is missing."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        return total / 1e9
    except (FileNotFoundError, ProcessLookupError):
        pass
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def process_cpu_seconds(pid):
    """CPU time of a whole process, threads that ended included (utime + stime of
    /proc/PID/stat, clock-tick resolution)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wineserver_of(prefix):
    """PID of the wineserver that serves a Wine prefix, or None. A wineserver works in the
    server folder named after the prefix's device and inode (/tmp/.wine-UID/server-D-I)."""
    st = os.stat(prefix)
    folder = f"server-{st.st_dev:x}-{st.st_ino:x}"
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm") as f:
                if not f.read().startswith("wineserver"):
                    continue
            if os.path.basename(os.readlink(f"/proc/{entry}/cwd")) == folder:
                return int(entry)
        except OSError:
            continue
    return None


def visible_window(pid):
    """True when the process has a mapped (viewable) X window: Wine sets _NET_WM_PID on the
    X windows of its processes."""
    found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid)],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return bool(found.stdout.strip())


def exe_size(path):
    return os.stat(path).st_size


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: wineproc.py PID")
    pid = int(sys.argv[1])
    figures = memory(pid)
    figures["cpu_seconds"] = round(cpu_seconds(pid), 3)
    print(" ".join(f"{k}={v}" for k, v in figures.items()))
