#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Seeds are the worked examples and small valid inputs of each format, built
here from their definitions so that the corpus can be regenerated. Inputs
that fuzzing found later are added by scripts/fuzz.sh --merge, not here.
Usage: fuzz/make_corpus.py [TARGET...]   (default: every target)
"""
import hashlib
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = {}


def seeds(target):
    def register(fn):
        SEEDS[target] = fn
        return fn
    return register


def somma8(data):
    return sum(data) & 0xFF


def nibbles(value):
    return bytes([value >> 4, value & 0x0F])


def crc16_modbus(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


MARKERS = [(0x02, 0x05, 0x80, 0x81), (0x04, 0x07, 0x82, 0x83)]


def pack_boot(plain, boot_start, boot_stop):
    """Impacchetta_Boot: start marker, positions 2..n XORed with (p-1)&127, stop marker."""
    out = bytearray([boot_start])
    for p in range(2, len(plain) + 1):
        out.append(plain[p - 1] ^ ((p - 1) & 127))
    out.append(boot_stop)
    return bytes(out)


def boot_reply(fields, markers):
    _, _, start, stop = markers
    plain = bytes([start]) + b"".join(nibbles(f) for f in fields)
    plain += nibbles(somma8(plain))
    return pack_boot(plain, start, stop)


def command_frame(markers, kind, payload):
    start, stop, _, _ = markers
    body = bytes([start]) + b"E" + bytes([kind]) + payload.hex().encode()
    return body + b"%02x" % somma8(body) + bytes([stop])


def modbus_write(address, reg, value):
    frame = bytes([address, 0x06, reg >> 8, reg & 0xFF, value >> 8, value & 0xFF])
    crc = crc16_modbus(frame)
    return frame + bytes([crc & 0xFF, crc >> 8])


@seeds("json")
def json_seeds():
    return [
        b"{}",
        b"[]",
        b"\xEF\xBB\xBF{\"a\":1}",
        b"// heading\r\n/* block\n * more */ ( { /*k*/ a : (1) // tail\n , b:2 } )",
        b"{a:1, 'b':2, \"c d\":3}",
        b"{\"a\":1 \"b\":\"x\"\n'c':[1 2]}",
        b"{\"a\":1,\"a\":2,\"b\":3}",
        b"[12, -7, +5, 12.5, 1e3, 1E3, 2.5e-1, 3000000000, 1e999]",
        b"[true, false, null, tru, nul]",
        b"[\"\\\"\\\\\\/\\'\", \"\\b\\f\\n\\r\\t\", \"\\u0041\\uD83D\\uDE00\\uD83D\", \"\\q\", 'say \"hi\"']",
        b"{\"x\": {\"y\": [1, {\"z\": null}, []]}}",
        b"[\"unterminated",
        b"{\"k\" 1}",
        "{\"citt\u00e0\": \"perch\u00e9\"}".encode("utf-8"),
        b"{\r\n  \"db\": \"C:/Dati/archivio.mdb\",\r\n  \"db_commesse\": \"%ProgramFiles%/Commesse/commesse.mdb\",\r\n"
        b"  \"tftpd32\": \".\\\\tftpd32.exe\"\r\n}\r\n",
        b"{\"ELENCO\": [{\"MICRO\": [\"PIC18F452\", \"18F452\"], \"size\": 64},\r\n"
        b"            {\"MICRO\": [\"STM32F103\"], \"size\": \"1024\"}]}",
        b"{\"DOMINI\": [{\"id\": \"1\", \"dominio\": \"cloud.example\", \"famiglia\": \"F\", \"cliente\": \"C\","
        b" \"porta\": \"443\", \"userlogin\": \"u\", \"passwordlogin\": \"p\", \"authkey\": \"k\","
        b" \"userftp\": \"f\", \"passwordftp\": \"q\", \"dominioftp\": \"ftp.example\", \"pathftp\": \"/\","
        b" \"modeftp\": \"passive\"}]}",
        b"{\"ENUM_CLIENTE\": [], \"ENUM_SW\": [1], \"MASK_HW\": [\"0x0F\"], \"CONFIGURAZIONI\": [{}]}",
        b"[" * 40 + b"]" * 40,
    ]


@seeds("frames")
def frames_seeds():
    out = []
    for set_index, markers in enumerate(MARKERS):
        prefix = bytes([set_index])
        serial = [0x01] + list(b"12345678901234567890")
        out += [
            prefix + boot_reply([0x01], markers),
            prefix + boot_reply(serial, markers),
            prefix + boot_reply([0x02, 0x00, 0x10], markers),
            prefix + command_frame(markers, 0x21, bytes([0x10, 0x00])),
            prefix + command_frame(markers, 0x05, b"OK"),
            prefix + modbus_write(0x01, 0x0000, 0x00AA),
        ]
    return out


def write(target, inputs):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for data in inputs:
        name = "seed-" + hashlib.sha1(data).hexdigest()[:16]
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main(argv):
    targets = argv or sorted(SEEDS)
    for t in targets:
        if t not in SEEDS:
            sys.exit(f"unknown target: {t}")
        write(t, SEEDS[t]())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
