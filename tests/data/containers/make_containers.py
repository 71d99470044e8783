#!/usr/bin/env python3
"""Writes the sample containers of this directory without the program's own code.

The byte methods are done here in Python; the Aes128Cfb bodies come from
`openssl enc -aes-128-cfb`, one call per 100-byte block (every block starts
afresh from the same key and vector). The two password check values are
computed by a transcription of the digest rules in src/engine/PasswordDigest.cpp.

    python3 tests/data/containers/make_containers.py tests/data/containers
"""

import os
import subprocess
import sys

PASSWORD = b"Sample2024pass"
SIZES = (0, 1, 100, 101, 10000)
METHODS = ("Hex", "Shift3", "Shift9", "XorKey", "XorNotKey", "Aes128Cfb")
CURRENT_MAGIC = b"Qelvonbox Morvane SealeR"
OLDER_MAGIC = b"Qelvonbox Morvane Sealer"


def plain(size):
    return bytes((i * 7 + 3) % 256 for i in range(size))


def digest(password):
    factors = (295, 145, 317, 158, 323, 164, 333, 170, 342, 139, 308, 152, 302, 133, 392, 123)
    widths = (14, 27, 30, 8, 9, 8, 13, 19)
    order = (0, 7, 2, 1, 4, 3, 6, 5)
    band, start, at = [0] * 128, [], 0
    for i, width in enumerate(widths):
        start.append(at)
        for v in range(at, at + width):
            band[v] = i
        at += width
    move, laid = [0] * len(widths), 0
    for b in order:
        move[b] = (laid - start[b]) % 128
        laid += widths[b]
    a = b = 0
    for position, code in enumerate(password):
        b = ((100 * b + code * factors[position % 16] + 100 * position) // 100) & 127
        a = (a + code) & 127
        a = (a + move[band[(a + 71 * position) & 127]]) & 127
    return a, b


def aes_body(data, password):
    padded = password
    if len(password) < 32:
        padded = password * (32 // len(password) + 1)
    key = padded[:16].hex()
    iv = bytes(reversed(padded[16:32])).hex()
    body = b""
    for at in range(0, len(data), 100):
        body += subprocess.run(
            ["openssl", "enc", "-aes-128-cfb", "-K", key, "-iv", iv, "-nosalt"],
            input=data[at:at + 100], stdout=subprocess.PIPE, check=True).stdout
    return body


def xor_body(data, password, complement):
    key = password if not complement else bytes(~k & 0xFF for k in password)
    return bytes(p ^ key[i % len(key)] for i, p in enumerate(data))


def body(method, data):
    if method == "Hex":
        return data.hex().upper().encode()
    if method == "Shift3":
        return bytes((p - 3) % 256 for p in data)
    if method == "Shift9":
        return bytes((p - 9) % 256 for p in data)
    if method == "XorKey":
        return xor_body(data, PASSWORD, False)
    if method == "XorNotKey":
        return xor_body(data, PASSWORD, True)
    return aes_body(data, PASSWORD)


def header(magic, mark, method_byte, a=0, b=0, length=0):
    return magic + b" " + mark + bytes((a & 0xFF, b & 0xFF, length & 0xFF, method_byte & 0xFF))


def container(method, data, older):
    number = METHODS.index(method)
    a = b = length = 0
    if number >= 3:
        a, b = digest(PASSWORD)
        length = len(PASSWORD)
        if older:
            a = 0  # never compared in an older container
    if older:
        head = header(OLDER_MAGIC, b"x", number - 1, a, b, length)
    else:
        head = header(CURRENT_MAGIC, b"y", number, a, b, length)
    return head + body(method, data)


def main(directory):
    files = {}
    for size in SIZES:
        files["plain-%d" % size] = plain(size)
        for method in METHODS:
            for mark, older in (("y", False), ("x", True)):
                files["%s-%s-%d.enc" % (mark, method, size)] = container(method, plain(size), older)
    shift3 = body("Shift3", plain(100))
    files["broken-short-header.enc"] = header(CURRENT_MAGIC, b"y", 1)[:27]
    files["broken-bad-magic.enc"] = header(b"Qelvonbox morvane SealeR", b"y", 1) + shift3
    files["broken-unknown-method.enc"] = header(CURRENT_MAGIC, b"y", 9) + shift3
    files["broken-older-unknown-method.enc"] = header(OLDER_MAGIC, b"x", 5) + shift3
    # Older writers left any byte in the first check value of a method without a password;
    # it was never read, so such containers open.
    files["x-Shift3-stray-check-100.enc"] = header(OLDER_MAGIC, b"x", 0, a=0x5A) + shift3
    files["x-Hex-stray-check-100.enc"] = header(OLDER_MAGIC, b"x", -1, a=-1) + body(
        "Hex", plain(100))
    hex_body = bytearray(body("Hex", plain(101)))
    hex_body[150] = ord("G")
    files["broken-hex.enc"] = header(CURRENT_MAGIC, b"y", 0) + bytes(hex_body)
    for name, content in files.items():
        with open(os.path.join(directory, name), "wb") as out:
            out.write(content)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
