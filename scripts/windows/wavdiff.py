#!/usr/bin/env python3
"""Compares two 32-bit float WAV files sample by sample.

usage: wavdiff.py A.wav B.wav TOLERANCE
Prints the largest absolute sample difference (and where); exits 1 when the
files differ in shape or the difference exceeds TOLERANCE.
"""
import struct
import sys
from array import array


def read_float_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a RIFF/WAVE file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        chunk_id, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk_id == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack_from("<HHIIHH", body)
            if tag == 0xFFFE:  # WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (tag, channels, rate, bits)
        elif chunk_id == b"data":
            samples = array("f")
            samples.frombytes(body[:len(body) - len(body) % 4])
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    if fmt[0] != 3 or fmt[3] != 32:
        raise ValueError(f"{path}: not 32-bit IEEE float (format {fmt[0]}, {fmt[3]} bits)")
    if sys.byteorder != "little":
        samples.byteswap()
    return fmt[1], fmt[2], samples


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    a_path, b_path, tolerance = sys.argv[1], sys.argv[2], float(sys.argv[3])
    ca, ra, a = read_float_wav(a_path)
    cb, rb, b = read_float_wav(b_path)
    if (ca, ra, len(a)) != (cb, rb, len(b)):
        print(f"shape differs: {ca} ch {ra} Hz {len(a)} values vs {cb} ch {rb} Hz {len(b)} values")
        return 1
    worst, where, peak = 0.0, 0, 0.0
    for i, (x, y) in enumerate(zip(a, b)):
        d = abs(x - y)
        if d > worst or d != d:  # NaN counts as the worst
            worst, where = d, i
        peak = max(peak, abs(x))
    if peak == 0.0:
        print("reference is silent: nothing to compare")
        return 1
    ok = worst <= tolerance
    print(f"largest difference {worst:.3e} (sample {where // ca}, channel {where % ca}; "
          f"reference peak {peak:.3f}; tolerance {tolerance:.1e}) {'ok' if ok else 'TOO LARGE'}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
