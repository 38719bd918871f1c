#!/usr/bin/env python3
"""Builds talven-standalone: talven-start with the runtime of a self-contained packed program
behind it.

The runtime holds the host program, every shared library that it, the engine and the
plug-ins load (the C library and its loader among them), Qt's plug-ins (the X11 platform,
input methods and picture formats), the fonts the skin draws with and a fontconfig file that
names only them, and the GBK converter that names in zips from Chinese Windows need. It travels as one zstd-compressed ustar archive, whose
hash names the folder it is unpacked to; talven-start finds the archive through the record in
its section ".talven.rt", which this script fills in. talven-pack appends a package to the
result as it does to the plain host.
"""
import argparse
import hashlib
import io
import os
import re
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile

RECORD_MARK = b"TLVRT01\0"
RECORD_FORMAT = "<8sQQQQ17s7x"
KEY_LENGTH = 16
LOADER = "lib/ld-linux-x86-64.so.2"
# Qt's plug-ins the windows use, below Qt's plug-in folder; each one's own libraries come too.
QT_PLUGINS = [
    "platforms/libqxcb.so",
    "platforms/libqoffscreen.so",
    "platforminputcontexts/libcomposeplatforminputcontextplugin.so",
    "platforminputcontexts/libibusplatforminputcontextplugin.so",
    "imageformats/libqgif.so",
    "imageformats/libqico.so",
    "imageformats/libqjpeg.so",
]

FONTS_CONF = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<!-- The fonts this runtime carries, and nothing of the system's: the window looks the same
     everywhere. -->
<fontconfig>
  <dir prefix="relative">.</dir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <alias>
    <family>sans-serif</family>
    <prefer><family>DejaVu Sans</family><family>WenQuanYi Micro Hei</family></prefer>
  </alias>
  <alias>
    <family>serif</family>
    <prefer><family>DejaVu Sans</family><family>WenQuanYi Micro Hei</family></prefer>
  </alias>
  <alias>
    <family>monospace</family>
    <prefer><family>WenQuanYi Micro Hei Mono</family></prefer>
  </alias>
</fontconfig>
"""

# Only the GBK module: glibc reads the rest of iconv's table from this file alone.
GCONV_MODULES = """alias\tCP936//\t\tGBK//
alias\tMS936//\t\tGBK//
alias\tWINDOWS-936//\tGBK//
module\tGBK//\t\tINTERNAL\tGBK\t1
module\tINTERNAL\tGBK//\t\tGBK\t1
"""


def fail(message):
    sys.exit("make-runtime-image: " + message)


def shared_libraries(binaries):
    """Soname -> file of every library the binaries load, as the system's loader finds them."""
    found = {}
    for binary in binaries:
        result = subprocess.run(["ldd", binary], capture_output=True, text=True)
        if result.returncode != 0:
            fail("ldd %s: %s" % (binary, result.stderr.strip()))
        for line in result.stdout.splitlines():
            line = line.strip()
            resolved = re.match(r"(\S+) => (\S+) \(0x", line)
            if resolved:
                found[resolved.group(1)] = resolved.group(2)
            elif "=> not found" in line:
                fail("%s needs %s, which is not installed" % (binary, line.split()[0]))
            elif re.match(r"/\S*ld-linux\S* \(0x", line):
                found["ld-linux-x86-64.so.2"] = line.split()[0]
    return found


def stripped_copy(path, mode, scratch):
    if mode == "none":
        return path
    copy = os.path.join(scratch, os.path.basename(path))
    option = "--strip-unneeded" if mode == "all" else "--strip-debug"
    subprocess.run(["strip", option, "-o", copy, path], check=True)
    return copy


def add_folders(archive, path, made):
    parts = path.split("/")[:-1]
    for depth in range(1, len(parts) + 1):
        folder = "/".join(parts[:depth])
        if folder in made:
            continue
        made.add(folder)
        info = tarfile.TarInfo(folder)
        info.type = tarfile.DIRTYPE
        info.mode = 0o755
        archive.addfile(info)


def build_tar(files):
    """A ustar archive of the files, the same bytes for the same content: sorted names,
    no owners, no times."""
    buffer = io.BytesIO()
    made = set()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.USTAR_FORMAT) as archive:
        for name in sorted(files):
            add_folders(archive, name, made)
            source = files[name]
            data = source if isinstance(source, bytes) else open(source, "rb").read()
            info = tarfile.TarInfo(name)
            info.size = len(data)
            executable = not isinstance(source, bytes) and os.access(source, os.X_OK)
            info.mode = 0o755 if executable or ".so" in name else 0o644
            archive.addfile(info, io.BytesIO(data))
    return buffer.getvalue()


def compress(data, level):
    command = ["zstd", "-q", "-c", "-T0", "--check", "-%d" % level]
    if level > 19:
        command.insert(1, "--ultra")
    return subprocess.run(command, input=data, capture_output=True, check=True).stdout


def record_offset(image):
    """The file offset of section .talven.rt in the ELF image."""
    (shoff,) = struct.unpack_from("<Q", image, 0x28)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", image, 0x3A)
    sections = [struct.unpack_from("<IIQQQQIIQQ", image, shoff + i * shentsize) for i in range(shnum)]
    names_offset = sections[shstrndx][4]
    for section in sections:
        start = names_offset + section[0]
        name = image[start:image.index(b"\0", start)]
        if name == b".talven.rt":
            return section[4]
    fail("the start-up program has no section .talven.rt")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--start", required=True, help="talven-start")
    parser.add_argument("--host", required=True, help="the host program (talven)")
    parser.add_argument("--engine", required=True, help="the reference engine, for its libraries")
    parser.add_argument("--qt-plugins", required=True, help="Qt's plug-in folder")
    parser.add_argument("--font", action="append", default=[], help="a font file to carry")
    parser.add_argument("--gconv", required=True, help="glibc's gconv folder, for GBK.so")
    parser.add_argument("--level", type=int, default=19, help="zstd level")
    parser.add_argument("--strip", choices=["none", "debug", "all"], default="debug")
    parser.add_argument("-o", "--output", required=True)
    args = parser.parse_args()

    plugins = {"plugins/" + name: os.path.join(args.qt_plugins, name) for name in QT_PLUGINS}
    files = {}
    with tempfile.TemporaryDirectory() as scratch:
        for soname, path in shared_libraries([args.host, args.engine] + list(plugins.values())).items():
            files[LOADER if soname.startswith("ld-linux") else "lib/" + soname] = os.path.realpath(path)
        files["bin/talven"] = stripped_copy(args.host, args.strip, scratch)
        files.update(plugins)
        for font in args.font:
            files["fonts/" + os.path.basename(font)] = font
        files["fonts/fonts.conf"] = FONTS_CONF.encode()
        files["gconv/GBK.so"] = os.path.join(args.gconv, "GBK.so")
        files["gconv/gconv-modules"] = GCONV_MODULES.encode()
        for name, source in files.items():
            if not isinstance(source, bytes) and not os.path.isfile(source):
                fail("%s is missing (for %s)" % (source, name))

        archive = compress(build_tar(files), args.level)
        unpacked = sum(len(s) if isinstance(s, bytes) else os.path.getsize(s) for s in files.values())

    image = bytearray(open(args.start, "rb").read())
    offset = record_offset(image)
    if bytes(image[offset:offset + 8]) != RECORD_MARK:
        fail("the start-up program's record has no mark")
    key = hashlib.sha256(archive).hexdigest()[:KEY_LENGTH].encode()
    struct.pack_into(RECORD_FORMAT, image, offset, RECORD_MARK, len(image), len(archive), unpacked, len(files), key)

    partial = args.output + ".partial"
    with open(partial, "wb") as out:
        out.write(image)
        out.write(archive)
    os.chmod(partial, 0o755)
    os.replace(partial, args.output)
    print("make-runtime-image: %s: %d files, %.1f MiB unpacked, %.1f MiB packed, key %s"
          % (args.output, len(files), unpacked / 1048576, len(archive) / 1048576, key.decode()))


if __name__ == "__main__":
    main()
