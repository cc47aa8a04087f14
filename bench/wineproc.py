"""Linux-side figures of Wine processes, for the benchmarks (bench/footprint, and any bench
tool that measures a program under Wine). A Wine process is an ordinary Linux process: its
memory and CPU time are read from /proc.

    from wineproc import memory, private_by_mapping, own_and_files, cpu_seconds, wineserver_of, visible_window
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


def smaps(pid):
    """The text of /proc/PID/smaps."""
    with open(f"/proc/{pid}/smaps") as f:
        return f.read()


def private_of_mappings(smaps_text):
    """Private KiB (Private_Clean + Private_Dirty) of each mapping in an smaps text, in order, as
    (path, KiB): path is the mapped file's full path (without " (deleted)"), a bracketed name of
    the kernel's ("[heap]" for the Linux-side heap, "[stack]"), or "" for anonymous memory."""
    out = []
    for line in smaps_text.splitlines():
        head = line.split(None, 5)
        if not head:
            continue
        if "-" in head[0] and ":" not in head[0] and len(head) >= 5:
            path = head[5].strip() if len(head) > 5 else ""
            if path.endswith(" (deleted)"):
                path = path[:-len(" (deleted)")]
            out.append([path, 0])
        elif head[0] in ("Private_Clean:", "Private_Dirty:") and out:
            out[-1][1] += int(head[1])
    return [tuple(m) for m in out]


def by_name(mappings):
    """Private KiB by what is mapped, from private_of_mappings: a file's name (an image or a
    font), "[anon]" for anonymous memory, "[heap]" for the Linux-side heap; the wineserver's
    section files (named anew for each process) together as "wineserver mappings"."""
    out = {}
    for path, kib in mappings:
        name = os.path.basename(path) if path else "[anon]"
        if name.startswith("tmpmap-"):
            name = "wineserver mappings"
        out[name] = out.get(name, 0) + kib
    return out


def own_and_files(mappings):
    """Private KiB of a process split into its own memory, the mappings no file is behind
    (anonymous memory, which holds the Windows heaps, the Linux-side heap and the stacks), and
    file-backed mappings (images, fonts, the wineserver's section files). Wine maps DLLs and
    fonts privately for each process where Windows shares them between processes, so the own
    memory is the part that compares with a program on Windows."""
    own = sum(kib for path, kib in mappings if not path.startswith("/"))
    return {"own": own, "files": sum(kib for _, kib in mappings) - own}


def private_by_mapping(pid):
    """Private KiB of a process by what is mapped (by_name): where a process's private memory
    goes, mapping by mapping."""
    return by_name(private_of_mappings(smaps(pid)))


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
    figures.update(own_and_files(private_of_mappings(smaps(pid))))
    figures["cpu_seconds"] = round(cpu_seconds(pid), 3)
    print(" ".join(f"{k}={v}" for k, v in figures.items()))
