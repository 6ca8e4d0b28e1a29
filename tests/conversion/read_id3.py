#!/usr/bin/python3
"""Prints an MP3's ID3v2 tag as mutagen reads it, one "key=value" line each.

version=2.3
tag_bytes=N            (the whole ID3v2 tag, header included; 0 without one)
TIT2=latin1:text       (each text frame: its encoding and its text)
TXXX:NAME=latin1:text  (a user's text frame, by its description)
APIC=image/jpeg:3::BYTES:WxH:baseline  (mime, type, description, size, pixels, scan)
"""
import sys

import mutagen.id3

ENCODINGS = {0: "latin1", 1: "utf16", 2: "utf16be", 3: "utf8"}


def jpeg_frame(data):
    at = 2
    while at + 9 < len(data) and data[at] == 0xFF:
        marker = data[at + 1]
        length = int.from_bytes(data[at + 2:at + 4], "big")
        if marker in (0xC0, 0xC1, 0xC2):
            height = int.from_bytes(data[at + 5:at + 7], "big")
            width = int.from_bytes(data[at + 7:at + 9], "big")
            return "%dx%d:%s" % (width, height, "progressive" if marker == 0xC2 else "baseline")
        at += 2 + length
    return "0x0:unknown"


def main(path):
    try:
        tag = mutagen.id3.ID3(path, translate=False)
    except mutagen.id3.ID3NoHeaderError:
        print("version=none")
        print("tag_bytes=0")
        return
    print("version=%d.%d" % tag.version[:2])
    print("tag_bytes=%d" % tag.size)
    for frame in tag.values():
        if isinstance(frame, mutagen.id3.TextFrame):
            name = "TXXX:" + frame.desc if frame.FrameID == "TXXX" else frame.FrameID
            print("%s=%s:%s" % (name, ENCODINGS[frame.encoding], "/".join(str(t) for t in frame.text)))
        elif isinstance(frame, mutagen.id3.APIC):
            print("APIC=%s:%d:%s:%d:%s" % (frame.mime, frame.type, frame.desc, len(frame.data), jpeg_frame(frame.data)))


main(sys.argv[1])
