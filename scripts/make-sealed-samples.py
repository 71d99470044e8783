#!/usr/bin/python3
"""Writes the Sealed sample containers of tests/data/sealed with PyNaCl.

None of the program's code takes part: the key comes from libsodium's
Argon2id and the body from libsodium's XChaCha20-Poly1305 stream, both
through Debian's python3-nacl, and the key check is BLAKE2b from Python's
hashlib. The stream header is random (the stream's writing end makes it),
so every run writes other bytes that open to the same content.

    /usr/bin/python3 scripts/make-sealed-samples.py tests/data/sealed

Good samples, plain-SIZE.enc: a plain file of SIZE bytes whose byte i is
(31 i + 7) mod 251, under the password "Sample2024pass", salt bytes
0x00..0x0f, Argon2id with 1 pass over 8,192 KiB (the cheapest a reader
accepts, so that the tests stay quick).

Bad samples, made from plain-65537.enc (one full chunk and a last chunk of
one byte):
  damaged-65537.enc    one bit of the first chunk's encrypted bytes flipped
  truncated-65537.enc  cut after the first chunk: every chunk that is there
                       authenticates, but the last one is missing
"""

import hashlib
import os
import struct
import sys

import nacl.bindings as sodium
import nacl.pwhash

PASSWORD = b"Sample2024pass"
SALT = bytes(range(16))
OPSLIMIT = 1
MEMLIMIT_KIB = 8192
SIZES = (0, 1, 65535, 65536, 65537, 200000)
CHUNK = 65536
CHUNK_ON_DISK = CHUNK + sodium.crypto_secretstream_xchacha20poly1305_ABYTES
HEADER_SIZE = 96

# Bytes 0..29: magic, a space, the version mark "y", no password check
# values, no password length, method 6.
FRONT = b"Qelvonbox Morvane SealeR" + b" y" + bytes((0, 0, 0, 6))


def plain(size):
    return bytes((31 * i + 7) % 251 for i in range(size))


def seal(data):
    key = nacl.pwhash.argon2id.kdf(32, PASSWORD, SALT, opslimit=OPSLIMIT,
                                   memlimit=MEMLIMIT_KIB * 1024)
    # Format version 1, key derivation 1 (Argon2id v1.3), the parameters, the salt.
    checked = FRONT + bytes((1, 1)) + struct.pack("<II", OPSLIMIT, MEMLIMIT_KIB) + SALT
    key_check = hashlib.blake2b(checked, digest_size=16, key=key).digest()

    state = sodium.crypto_secretstream_xchacha20poly1305_state()
    stream_header = sodium.crypto_secretstream_xchacha20poly1305_init_push(state, key)
    body = []
    full = len(data) // CHUNK
    for i in range(full):
        body.append(sodium.crypto_secretstream_xchacha20poly1305_push(
            state, data[i * CHUNK:(i + 1) * CHUNK],
            tag=sodium.crypto_secretstream_xchacha20poly1305_TAG_MESSAGE))
    # The last chunk holds what is left, 0..65,535 bytes, and ends the stream.
    body.append(sodium.crypto_secretstream_xchacha20poly1305_push(
        state, data[full * CHUNK:], tag=sodium.crypto_secretstream_xchacha20poly1305_TAG_FINAL))
    return checked + key_check + stream_header + b"".join(body)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-sealed-samples.py DIR")
    out_dir = sys.argv[1]
    files = {}
    for size in SIZES:
        files["plain-%d.enc" % size] = seal(plain(size))

    source = bytearray(files["plain-65537.enc"])
    source[HEADER_SIZE + 1000] ^= 0x10
    files["damaged-65537.enc"] = bytes(source)
    files["truncated-65537.enc"] = files["plain-65537.enc"][:HEADER_SIZE + CHUNK_ON_DISK]

    for name, data in files.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
