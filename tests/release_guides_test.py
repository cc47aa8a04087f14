#!/usr/bin/env python3
"""The user guides as the release packs them (scripts/pack-zip with this build's version, and
with a homepage and without one): UTF-8 with a byte-order mark and CRLF, no mark left unfilled,
the version in the title and in the zip's name, a quick start of at most ten lines at the top,
the "volume did not change" list, each guide within its length, and what the guide says of
where a download comes from: the page when the build names one, and when it names none, that
the origin cannot be checked and to keep SHA256SUMS.

    release_guides_test.py PACK-ZIP GUIDES-FOLDER VERSION
"""
import os
import re
import subprocess
import sys
import tempfile
import zipfile

pack, folder, version = sys.argv[1:4]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


# Each guide: at most about half the lines it had before it was rewritten (233 and 196), the
# quick start's heading, the troubleshooting heading, and what it says without a homepage.
GUIDES = [
    ("README.txt", 116, "Quick start", "The volume did not change?", "cannot be checked"),
    ("使用说明.txt", 98, "快速上手", "音量没有变？", "无法核实"),
]
PAGE = "https://kelvaro.test/download?from=guide&v=1"

with tempfile.TemporaryDirectory() as tmp:
    for homepage in (PAGE, ""):
        out = os.path.join(tmp, "guides.zip")
        subprocess.run([pack, "--fill", f"VERSION={version}", "--fill", f"HOMEPAGE={homepage}", out,
                        "1766620800", *(f"{name}={os.path.join(folder, name)}" for name, *_ in GUIDES)],
                       check=True)
        with zipfile.ZipFile(out) as z:
            for name, most_lines, quick_start, trouble, no_origin in GUIDES:
                what = f"{name} {'with' if homepage else 'without'} a homepage"
                raw = z.read(name)
                check(raw.startswith(b"\xef\xbb\xbf"), f"{what}: no byte-order mark")
                text = raw[3:].decode("utf-8")
                check(re.search(r"\r(?!\n)|(?<!\r)\n", text) is None, f"{what}: a line end other than CRLF")
                check(text.endswith("\r\n"), f"{what}: the last line has no line end")
                lines = text.split("\r\n")[:-1]
                check(len(lines) <= most_lines, f"{what}: {len(lines)} lines, more than {most_lines}")
                left = re.findall(r"@[A-Z:_]+@", text)
                check(not left, f"{what}: marks left unfilled: {left}")
                check(lines[0].startswith(f"Kelvaro {version}"), f"{what}: the title {lines[0]!r} lacks the version")
                check(f"Kelvaro-{version}-win32.zip" in text, f"{what}: the zip's name with the version")

                # The quick start comes first: its heading (and its underline) within the first
                # lines, then at most ten lines up to the next blank one.
                starts = [i for i, line in enumerate(lines) if line.strip() == quick_start]
                check(starts and starts[0] <= 5, f"{what}: no quick start at the top")
                if starts:
                    body = lines[starts[0] + 1:]
                    if body and body[0] and set(body[0]) <= set("-="):
                        body = body[1:]
                    length = body.index("") if "" in body else len(body)
                    check(0 < length <= 10, f"{what}: a quick start of {length} lines")
                check(trouble in lines, f"{what}: no heading {trouble!r}")

                check((PAGE in text) == bool(homepage), f"{what}: the homepage is named {PAGE in text}")
                check((no_origin in text) == (not homepage), f"{what}: says {no_origin!r} {no_origin in text}")
                check("SHA256SUMS" in text, f"{what}: names no SHA256SUMS")

if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("release guides: version, form and length as expected")
