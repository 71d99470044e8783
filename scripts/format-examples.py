#!/usr/bin/python3
"""Computes the worked examples of FORMAT.md without the program's own code.

Every value comes from the Python standard library (hashlib), Debian's
python3-cryptography (AES, ChaCha20, Poly1305) and python3-nacl (Argon2id,
and the stream decryption that cross-checks the stream written here). The
stream of the Sealed example is written by a transcription of the
construction described in FORMAT.md, so that its fixed stream header gives
the same bytes on every run.

    /usr/bin/python3 scripts/format-examples.py [DIR]

prints the examples as Markdown and, given DIR, writes each example
container there (example-METHOD.enc, with the plain file example-METHOD)
for a check with the command-line tool:

    morvane-sealer-cli decrypt --password-fd 3 DIR/example-XorKey.enc 3<<<Sample2024pass
"""

import hashlib
import os
import struct
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.poly1305 import Poly1305
import nacl.bindings
import nacl.pwhash

PASSWORD = b"Sample2024pass"
MAGIC = b"Qelvonbox Morvane SealeR"


def hexs(data):
    return data.hex(" ").upper() if data else "(none)"


def wrapped(data, width=16):
    """Hex in lines of `width` bytes, each with its offset."""
    lines = []
    for at in range(0, len(data), width):
        lines.append("%5d: %s" % (at, data[at:at + width].hex(" ").upper()))
    return "\n".join(lines) if lines else "(empty)"


# ---------------------------------------------------------------- header and digest

FACTORS = (295, 145, 317, 158, 323, 164, 333, 170, 342, 139, 308, 152, 302, 133, 392, 123)
BAND_WIDTHS = (14, 27, 30, 8, 9, 8, 13, 19)
BAND_ORDER = (0, 7, 2, 1, 4, 3, 6, 5)


def bands():
    band, start, at = [0] * 128, [], 0
    for i, width in enumerate(BAND_WIDTHS):
        start.append(at)
        for v in range(at, at + width):
            band[v] = i
        at += width
    move, laid = [0] * len(BAND_WIDTHS), 0
    for b in BAND_ORDER:
        move[b] = (laid - start[b]) % 128
        laid += BAND_WIDTHS[b]
    return band, start, move


def digest(password, trace=None):
    band, _, move = bands()
    a = b = 0
    for p, code in enumerate(password):
        b = ((100 * b + code * FACTORS[p % 16] + 100 * p) // 100) & 127
        a = (a + code) & 127
        turned = (a + 71 * p) & 127
        a = (a + move[band[turned]]) & 127
        if trace is not None:
            trace.append((p, code, FACTORS[p % 16], b, turned, band[turned], a))
    return a, b


def header(method, password=None):
    a, b = digest(password) if password else (0, 0)
    length = len(password) if password else 0
    return MAGIC + b" y" + bytes((a, b, length, method))


# ---------------------------------------------------------------- the older bodies

def aes_key_iv(password):
    padded = password
    if len(password) < 32:
        padded = password * (32 // len(password) + 1)
    return padded, padded[:16], bytes(reversed(padded[16:32]))


def aes_body(data, password):
    _, key, iv = aes_key_iv(password)
    out = b""
    for at in range(0, len(data), 100):
        enc = Cipher(algorithms.AES(key), modes.CFB(iv)).encryptor()
        out += enc.update(data[at:at + 100]) + enc.finalize()
    return out


def xor_body(data, password, complement):
    key = bytes(~k & 0xFF for k in password) if complement else password
    return bytes(p ^ key[i % len(key)] for i, p in enumerate(data))


# ---------------------------------------------------------------- the Sealed stream

def rotl(v, n):
    return ((v << n) & 0xFFFFFFFF) | (v >> (32 - n))


def quarter(s, a, b, c, d):
    s[a] = (s[a] + s[b]) & 0xFFFFFFFF
    s[d] = rotl(s[d] ^ s[a], 16)
    s[c] = (s[c] + s[d]) & 0xFFFFFFFF
    s[b] = rotl(s[b] ^ s[c], 12)
    s[a] = (s[a] + s[b]) & 0xFFFFFFFF
    s[d] = rotl(s[d] ^ s[a], 8)
    s[c] = (s[c] + s[d]) & 0xFFFFFFFF
    s[b] = rotl(s[b] ^ s[c], 7)


def hchacha20(key, nonce16):
    s = list(struct.unpack("<4I", b"expand 32-byte k") + struct.unpack("<8I", key) +
             struct.unpack("<4I", nonce16))
    for _ in range(10):
        quarter(s, 0, 4, 8, 12)
        quarter(s, 1, 5, 9, 13)
        quarter(s, 2, 6, 10, 14)
        quarter(s, 3, 7, 11, 15)
        quarter(s, 0, 5, 10, 15)
        quarter(s, 1, 6, 11, 12)
        quarter(s, 2, 7, 8, 13)
        quarter(s, 3, 4, 9, 14)
    return struct.pack("<8I", *(s[0:4] + s[12:16]))


def chacha20(key, nonce12, counter, data):
    """ChaCha20 with a 32-bit block counter and a 96-bit nonce (RFC 8439)."""
    full = struct.pack("<I", counter) + nonce12
    return Cipher(algorithms.ChaCha20(key, full), mode=None).encryptor().update(data)


def stream_pad(size):
    """The zero bytes the stream puts after a message of `size` bytes: size mod 16."""
    return b"\0" * (size % 16)


class StreamWriter:
    """The writing end of the stream, with every step kept for the examples."""

    def __init__(self, key, stream_header):
        self.key = hchacha20(key, stream_header[:16])
        self.counter = 1
        self.inonce = stream_header[16:24]
        self.steps = []

    def push(self, message, tag):
        nonce = struct.pack("<I", self.counter) + self.inonce
        poly_key = chacha20(self.key, nonce, 0, b"\0" * 64)[:32]
        tag_block = chacha20(self.key, nonce, 1, bytes([tag]) + b"\0" * 63)
        cipher = chacha20(self.key, nonce, 2, message)
        mac_input = (tag_block + cipher + stream_pad(len(message)) + struct.pack("<Q", 0) +
                     struct.pack("<Q", 64 + len(message)))
        mac = Poly1305.generate_tag(poly_key, mac_input)
        self.steps.append({"subkey": self.key, "nonce": nonce, "poly_key": poly_key,
                           "tag_block": tag_block, "cipher": cipher, "mac": mac})
        self.inonce = bytes(x ^ y for x, y in zip(self.inonce, mac[:8]))
        self.counter = (self.counter + 1) & 0xFFFFFFFF
        if tag & 2 or self.counter == 0:
            fresh = chacha20(self.key, struct.pack("<I", self.counter) + self.inonce, 0,
                             self.key + self.inonce)
            self.key, self.inonce, self.counter = fresh[:32], fresh[32:40], 1
        return tag_block[:1] + cipher + mac


MESSAGE, FINAL = 0, 3
CHUNK = 65536


def sealed_container(password, plain, salt, ops, mem_kib, stream_header):
    key = nacl.pwhash.argon2id.kdf(32, password, salt, opslimit=ops, memlimit=mem_kib * 1024)
    front = header(6) + bytes((1, 1)) + struct.pack("<II", ops, mem_kib) + salt
    check = hashlib.blake2b(front, digest_size=16, key=key).digest()
    writer = StreamWriter(key, stream_header)
    body = b""
    full = len(plain) // CHUNK
    for i in range(full):
        body += writer.push(plain[i * CHUNK:(i + 1) * CHUNK], MESSAGE)
    body += writer.push(plain[full * CHUNK:], FINAL)
    return key, front, check, writer, front + check + stream_header + body


def open_with_nacl(file, password):
    """Opens a Sealed container with libsodium's own stream, through PyNaCl."""
    ops, mem_kib = struct.unpack("<II", file[32:40])
    key = nacl.pwhash.argon2id.kdf(32, password, file[40:56], opslimit=ops,
                                   memlimit=mem_kib * 1024)
    state = nacl.bindings.crypto_secretstream_xchacha20poly1305_state()
    nacl.bindings.crypto_secretstream_xchacha20poly1305_init_pull(state, file[72:96], key)
    plain, at = b"", 96
    while at < len(file):
        piece = file[at:at + CHUNK + 17]
        at += len(piece)
        message, tag = nacl.bindings.crypto_secretstream_xchacha20poly1305_pull(state, piece)
        plain += message
    assert tag == FINAL
    return plain


# ---------------------------------------------------------------- the examples

def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else None
    show = print
    examples = {}

    show("### Password check values of `%s`\n" % PASSWORD.decode())
    trace = []
    a, b = digest(PASSWORD, trace)
    show("| p | char | code | factor | digestB | turned | band | digestA |")
    show("|---|---|---|---|---|---|---|---|")
    for p, code, factor, vb, turned, band, va in trace:
        show("| %d | %s | %d | %d | %d | %d | %d | %d |" %
             (p, chr(code), code, factor, vb, turned, band, va))
    show("\ndigestA = %d (0x%02X), digestB = %d (0x%02X), length %d (0x%02X).\n" %
         (a, a, b, b, len(PASSWORD), len(PASSWORD)))
    _, start, move = bands()
    show("Bands (start, width, move): " +
         ", ".join("%d: %d+%d → %d" % (i, start[i], BAND_WIDTHS[i], move[i])
                   for i in range(len(BAND_WIDTHS))) + "\n")

    short = b"Morvane\n"
    show("### The byte methods, plain `%s` (%s)\n" % (short.decode().strip() + "\\n", hexs(short)))
    for number, name, body in (
            (0, "Hex", short.hex().upper().encode()),
            (1, "Shift3", bytes((p - 3) % 256 for p in short)),
            (2, "Shift9", bytes((p - 9) % 256 for p in short)),
            (3, "XorKey", xor_body(short, PASSWORD, False)),
            (4, "XorNotKey", xor_body(short, PASSWORD, True))):
        takes = number >= 3
        head = header(number, PASSWORD if takes else None)
        show("%s (method %d): header bytes 26..29 `%s`, body `%s`\n" %
             (name, number, hexs(head[26:30]), hexs(body)))
        examples[name] = (short, head + body)

    plain = b"0123456789" * 10 + b"0123"
    padded, key, iv = aes_key_iv(PASSWORD)
    body = aes_body(plain, PASSWORD)
    head = header(5, PASSWORD)
    show("### Aes128Cfb, plain `0123456789` ten times and `0123` (104 bytes)\n")
    show("Lengthened password (%d characters): `%s`\n" % (len(padded), padded.decode()))
    show("Key: `%s`\n\nVector: `%s`\n" % (hexs(key), hexs(iv)))
    first = Cipher(algorithms.AES(key), modes.ECB()).encryptor().update(iv)
    show("First keystream block, AES(key, vector): `%s`\n" % hexs(first))
    show("Header bytes 26..29: `%s`\n" % hexs(head[26:30]))
    show("Body (the last four bytes start the second block afresh, equal to the first four):\n")
    show("```\n%s\n```\n" % wrapped(body))
    examples["Aes128Cfb"] = (plain, head + body)

    sealed_plain = b"Hello, Sealed!\n"
    salt = bytes(range(16))
    stream_header = bytes(range(0x20, 0x38))
    key, front, check, writer, file = sealed_container(PASSWORD, sealed_plain, salt, 1, 8192,
                                                       stream_header)
    assert open_with_nacl(file, PASSWORD) == sealed_plain
    step = writer.steps[0]
    show("### Sealed, plain `Hello, Sealed!\\n` (15 bytes)\n")
    show("Passes 1, memory 8,192 KiB (the least a reader takes), salt `%s`, stream header "
         "`%s`.\n" % (hexs(salt), hexs(stream_header)))
    show("```")
    show("key (Argon2id)        %s" % key.hex().upper())
    show("bytes 0..55\n%s" % wrapped(front))
    show("key check             %s" % check.hex().upper())
    show("stream key (HChaCha20) %s" % step["subkey"].hex().upper())
    show("nonce of chunk 1      %s" % step["nonce"].hex().upper())
    show("Poly1305 key          %s" % step["poly_key"].hex().upper())
    show("tag block (encrypted)\n%s" % wrapped(step["tag_block"]))
    show("encrypted message     %s" % step["cipher"].hex().upper())
    show("MAC                   %s" % step["mac"].hex().upper())
    show("whole container (%d bytes)\n%s" % (len(file), wrapped(file)))
    show("```\n")
    examples["Sealed"] = (sealed_plain, file)

    # Two chunks: the second chunk's nonce follows from the first chunk's MAC.
    two = bytes((31 * i + 7) % 251 for i in range(CHUNK + 1))
    _, _, _, writer2, two_file = sealed_container(PASSWORD, two, salt, 1, 8192, stream_header)
    assert open_with_nacl(two_file, PASSWORD) == two
    first, second = writer2.steps
    show("Two chunks (65,537 plain bytes, byte i = (31 i + 7) mod 251): the first chunk's MAC "
         "`%s`, the second chunk's nonce `%s`; the second chunk is 18 bytes and ends the file "
         "at byte %d.\n" % (first["mac"].hex().upper(), second["nonce"].hex().upper(),
                            len(two_file)))
    examples["Sealed-two-chunks"] = (two, two_file)

    if out_dir:
        for name, (plain_bytes, container) in examples.items():
            with open(os.path.join(out_dir, "example-%s" % name), "wb") as f:
                f.write(plain_bytes)
            with open(os.path.join(out_dir, "example-%s.enc" % name), "wb") as f:
                f.write(container)


if __name__ == "__main__":
    main()
