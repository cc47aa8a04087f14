#!/usr/bin/env python3
"""scripts/pack-zip on a small set of files: every name reads back as it was given, with the
UTF-8 flag (bit 11) on exactly the names that are not ASCII, in both the local and the central
headers, and Info-ZIP's unzip lists them right too; texts get CRLF and a byte-order mark; the
same inputs give the same bytes. --fill fills the texts' marks, keeps or drops the lines that
depend on a value, leaves other files alone, and a text naming a mark no --fill gives stops
the packing with no archive written."""
import os
import struct
import subprocess
import sys
import tempfile
import zipfile

pack = sys.argv[1]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


with tempfile.TemporaryDirectory() as tmp:
    files = {"Kelvaro.exe": b"MZ\x00\x01", "使用说明.txt": "第一行\n第二行\n".encode("utf-8"),
             "README.txt": b"line\r\nline\n", "LICENSE.txt": b"MIT\n"}
    specs = []
    for i, (name, data) in enumerate(files.items()):
        path = os.path.join(tmp, f"in{i}")
        with open(path, "wb") as f:
            f.write(data)
        specs.append(f"{name}={path}")
    outs = []
    for n in (1, 2):
        out = os.path.join(tmp, f"out{n}.zip")
        subprocess.run([pack, out, "1766620800", *specs], check=True)
        outs.append(out)
    with open(outs[0], "rb") as a, open(outs[1], "rb") as b:
        raw = a.read()
        check(raw == b.read(), "two packs of the same inputs differ")

    with zipfile.ZipFile(outs[0]) as z:
        infos = z.infolist()
        check([i.filename for i in infos] == list(files), f"names read back as {[i.filename for i in infos]}")
        for info in infos:
            utf8 = bool(info.flag_bits & 0x800)
            check(utf8 == (not info.filename.isascii()), f"{info.filename}: UTF-8 flag {utf8}")
        check(z.read("使用说明.txt") == "\ufeff第一行\r\n第二行\r\n".encode("utf-8"), "the Chinese guide's text")
        check(z.read("README.txt") == b"\xef\xbb\xbfline\r\nline\r\n", "README.txt's line ends")
        check(z.read("Kelvaro.exe") == files["Kelvaro.exe"], "the exe's bytes")
        check(z.testzip() is None, "an entry fails its CRC")

    # Info-ZIP's unzip, which reads the Unicode Path field rather than the flag.
    listed = subprocess.run(["unzip", "-Z1", outs[0]], capture_output=True, check=True,
                            env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")).stdout
    check(listed.decode("utf-8", "replace").splitlines() == list(files), f"unzip lists {listed!r}")

    # The local headers carry the same flag as the central ones (zipfile reads only the latter).
    at = 0
    while raw[at:at + 4] == b"PK\x03\x04":
        flags, size, name_len, extra_len = (struct.unpack_from("<H", raw, at + 6)[0],
                                            struct.unpack_from("<I", raw, at + 18)[0],
                                            *struct.unpack_from("<HH", raw, at + 26))
        name = raw[at + 30:at + 30 + name_len]
        check(bool(flags & 0x800) == (not name.isascii()), f"local header of {name!r}: flags {flags:#x}")
        check(name.decode("utf-8") in files, f"local name {name!r} is not UTF-8 of a given name")
        at += 30 + name_len + extra_len + size

# --fill, on a text with every kind of mark, packed with a value and with an empty one.
with tempfile.TemporaryDirectory() as tmp:
    def write(name, data):
        path = os.path.join(tmp, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    guide = write("guide", b"Kelvaro @VERSION@\n@IF:PAGE@Page: @PAGE@\n@IFNOT:PAGE@No page: keep @VERSION@'s sums.\n"
                           b"@IF:PAGE@ @PAGE@ twice: @PAGE@\nKelvaro-@VERSION@-win32.zip, mail@host, @lower@\n")
    exe = write("exe", b"MZ@VERSION@\n@IF:PAGE@x")
    cases = [
        ("a page", "https://p.test/a&b",
         "Kelvaro 1.2.3\r\nPage: https://p.test/a&b\r\nhttps://p.test/a&b twice: https://p.test/a&b\r\n"
         "Kelvaro-1.2.3-win32.zip, mail@host, @lower@\r\n"),
        ("no page", "",
         "Kelvaro 1.2.3\r\nNo page: keep 1.2.3's sums.\r\nKelvaro-1.2.3-win32.zip, mail@host, @lower@\r\n"),
    ]
    for what, page, expected in cases:
        out = os.path.join(tmp, "filled.zip")
        subprocess.run([pack, "--fill", "VERSION=1.2.3", "--fill", f"PAGE={page}", out, "1766620800",
                        f"guide.txt={guide}", f"Kelvaro.exe={exe}"], check=True)
        with zipfile.ZipFile(out) as z:
            check(z.read("guide.txt") == b"\xef\xbb\xbf" + expected.encode("utf-8"),
                  f"{what}: the guide filled as {z.read('guide.txt')!r}")
            check(z.read("Kelvaro.exe") == b"MZ@VERSION@\n@IF:PAGE@x", f"{what}: the exe's bytes changed")

    refused = [
        ("the page not given", ["--fill", "VERSION=1.2.3"], "PAGE"),
        ("the version not given", ["--fill", "PAGE=x"], "VERSION"),
        ("a --fill without a value", ["--fill", "VERSION", "--fill", "PAGE="], "KEY=VALUE"),
    ]
    for what, fills, named in refused:
        out = os.path.join(tmp, "refused.zip")
        run = subprocess.run([pack, *fills, out, "1766620800", f"guide.txt={guide}"],
                             capture_output=True, text=True)
        check(run.returncode != 0, f"{what}: packed all the same")
        check(named in run.stderr, f"{what}: the message {run.stderr!r} does not name {named}")
        check(not os.path.exists(out), f"{what}: an archive was written")

if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("pack-zip: names, flags and texts as expected")
