#!/usr/bin/env python3
"""bench/wineproc.py's smaps readers: each mapping's private memory, by name, and split into the
process's own memory (no file behind the mapping) and file-backed mappings; on a small smaps
text with the kinds of mapping a Wine process has, and on a live process against the kernel's
own total."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wineproc  # noqa: E402


def mapping(header, private_clean=0, private_dirty=0, shared_clean=0, private_hugetlb=0):
    """One mapping's lines as the kernel writes them (the fields that matter here, and a few
    that must not be counted)."""
    return (f"{header}\n"
            f"Size:               2048 kB\n"
            f"Rss:                 900 kB\n"
            f"Shared_Clean:       {shared_clean:5d} kB\n"
            f"Shared_Dirty:          0 kB\n"
            f"Private_Clean:      {private_clean:5d} kB\n"
            f"Private_Dirty:      {private_dirty:5d} kB\n"
            f"Anonymous:          {private_dirty:5d} kB\n"
            f"Private_Hugetlb:    {private_hugetlb:5d} kB\n"
            f"THPeligible:           0\n"
            f"VmFlags: rd wr mr mw me ac \n")


# A Wine process's mappings in small: anonymous memory, the Linux heap and stack, a font mapped
# twice, a DLL with shared pages, the wineserver's deleted section files, a path with a blank.
SMAPS = "".join([
    mapping("00110000-00210000 rw-p 00000000 00:00 0 ", private_clean=4, private_dirty=100),
    mapping("7d912000-7ed27000 r--p 00000000 fe:00 1081598                    /usr/share/fonts/truetype/arphic/uming.ttc",
            private_clean=4976),
    mapping("7ed30000-7ed40000 r--p 01415000 fe:00 1081598                    /usr/share/fonts/truetype/arphic/uming.ttc",
            private_clean=24),
    mapping("7ed27000-7ee2a000 rw-p 00000000 00:00 0                          [heap]", private_dirty=908),
    mapping("6a000000-6a160000 r-xp 00000000 fe:00 2233                       "
            "/usr/lib/i386-linux-gnu/wine/i386-windows/windowscodecs.dll",
            private_clean=1300, private_dirty=60, shared_clean=300, private_hugetlb=2048),
    mapping("02040000-020a1000 rw-s 00000000 fe:00 10953028                   "
            "/tmp/wine-pna4Le/server-fe00-55e131/tmpmap-7fb7fcbf (deleted)", private_dirty=64),
    mapping("020b0000-020c1000 rw-s 00000000 fe:00 10953029                   "
            "/tmp/wine-pna4Le/server-fe00-55e131/tmpmap-0000beef (deleted)", private_dirty=16),
    mapping("00400000-00460000 r--p 00000000 fe:00 77                         /home/a user/Kelvaro 1.exe",
            private_clean=200),
    mapping("ffa00000-ffa21000 rw-p 00000000 00:00 0                          [stack]", private_dirty=12),
    mapping("ffffe000-fffff000 r-xp 00000000 00:00 0                          [vdso]"),
])

OWN = 104 + 908 + 12
FILES = 4976 + 24 + 1360 + 64 + 16 + 200


class SmapsReaders(unittest.TestCase):
    def test_each_mapping_with_its_path_and_private_kib(self):
        self.assertEqual(wineproc.private_of_mappings(SMAPS), [
            ("", 104),
            ("/usr/share/fonts/truetype/arphic/uming.ttc", 4976),
            ("/usr/share/fonts/truetype/arphic/uming.ttc", 24),
            ("[heap]", 908),
            ("/usr/lib/i386-linux-gnu/wine/i386-windows/windowscodecs.dll", 1360),
            ("/tmp/wine-pna4Le/server-fe00-55e131/tmpmap-7fb7fcbf", 64),
            ("/tmp/wine-pna4Le/server-fe00-55e131/tmpmap-0000beef", 16),
            ("/home/a user/Kelvaro 1.exe", 200),
            ("[stack]", 12),
            ("[vdso]", 0),
        ])

    def test_by_name_sums_the_mappings_of_one_thing(self):
        self.assertEqual(wineproc.by_name(wineproc.private_of_mappings(SMAPS)), {
            "[anon]": 104, "uming.ttc": 5000, "[heap]": 908, "windowscodecs.dll": 1360,
            "wineserver mappings": 80, "Kelvaro 1.exe": 200, "[stack]": 12, "[vdso]": 0,
        })

    def test_own_memory_is_what_no_file_is_behind(self):
        cases = [
            ("a whole process", SMAPS, {"own": OWN, "files": FILES}),
            ("nothing mapped", "", {"own": 0, "files": 0}),
            ("only a font", mapping("1000-2000 r--p 00000000 fe:00 1 /f/uming.ttc", private_clean=8),
             {"own": 0, "files": 8}),
            ("only anonymous memory", mapping("1000-2000 rw-p 00000000 00:00 0", private_dirty=8),
             {"own": 8, "files": 0}),
        ]
        for what, text, expected in cases:
            with self.subTest(what):
                self.assertEqual(wineproc.own_and_files(wineproc.private_of_mappings(text)), expected)

    def test_a_live_process_adds_up_to_the_kernels_total(self):
        # A process whose memory stays as it is once it has started: every private page it has is
        # in some mapping. Read between two equal totals, so that its start is over.
        sleeper = subprocess.Popen(["sleep", "30"])
        try:
            for _ in range(100):
                before = wineproc.memory(sleeper.pid)["private"]
                mappings = wineproc.private_of_mappings(wineproc.smaps(sleeper.pid))
                if wineproc.memory(sleeper.pid)["private"] == before:
                    break
                time.sleep(0.02)
            split = wineproc.own_and_files(mappings)
        finally:
            sleeper.kill()
            sleeper.wait()
        self.assertGreater(split["own"], 0)     # its heap and stack
        self.assertGreater(split["files"], 0)   # its program and libc
        self.assertEqual(split["own"] + split["files"], before)

if __name__ == "__main__":
    unittest.main()
