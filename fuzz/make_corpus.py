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



class BitWriter:
    """LSB-first bit stream of the LZ77 codec."""

    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def put(self, value, n):
        self.acc |= value << self.count
        self.count += n
        while self.count >= 8:
            self.out.append(self.acc & 0xFF)
            self.acc >>= 8
            self.count -= 8

    def finish(self):
        if self.count:
            self.out.append(self.acc & 0xFF)
        return bytes(self.out)


def lz77_encode(data):
    """A valid stream for data: greedy longest match (3..17 bytes, distance 1..8191)."""
    w = BitWriter()
    p = 0
    while p < len(data):
        best_len, best_dist = 0, 0
        for dist in range(1, min(p, 8191) + 1):
            n = 0
            while n < 17 and p + n < len(data) and data[p + n - dist] == data[p + n]:
                n += 1
            if n > best_len:
                best_len, best_dist = n, dist
                if n == 17:
                    break
        if best_len >= 3:
            w.put(1, 1)
            w.put(best_len - 3, 4)
            w.put(best_dist, 13)
            p += best_len
        else:
            w.put(0, 1)
            w.put(data[p], 8)
            p += 1
    w.put(1, 1)
    w.put(15, 4)
    w.put(0, 13)
    return w.finish()


def sample_program(n, seed=7):
    """Firmware-like bytes: repeated instruction patterns with a varying operand."""
    out = bytearray()
    i = 0
    while len(out) < n:
        out += bytes([0x0E, (seed + i) & 0xFF, 0x6E, 0x20, 0xEF, 0x04, 0xF0, 0x00])
        i += 1
    return bytes(out[:n])


@seeds("lz77")
def lz77_seeds():
    examples = [
        (3, bytes.fromhex("C28819FB0000")),          # "abc"
        (12, bytes.fromhex("C288196B03E00300")),     # "abc" four times
        (40, lz77_encode(b"\x55" * 40)),
        (256, lz77_encode(sample_program(256))),
        (0, bytes.fromhex("C28819FB0000")),           # hint too small
        (12, bytes.fromhex("C288196B03")),            # truncated
    ]
    out = [hint.to_bytes(2, "big") + stream for hint, stream in examples]
    # Plain bytes for the round trip, one beyond the 8192-byte window.
    out.append(b"\x01\x00" + sample_program(1024))
    out.append(b"\x20\x00" + bytes((i * 37 + i // 300) & 0xFF for i in range(9000)))
    return out


def hex_record(rtype, address, data=b""):
    body = bytes([len(data), address >> 8, address & 0xFF, rtype]) + data
    return ":" + (body + bytes([(-sum(body)) & 0xFF])).hex().upper()


def hex_file(records, eol="\r\n"):
    return (eol.join(records) + eol).encode()


@seeds("read_hex")
def read_hex_seeds():
    """HEX texts behind the mode byte: 0 as they are, 1 with the line checksums fixed."""
    texts = hex_texts()
    return [b"\x00" + t for t in texts] + [b"\x01" + t for t in texts[:4]]


def hex_texts():
    program = sample_program(64)
    plain = [hex_record(0, a, program[a:a + 16]) for a in range(0, 64, 16)]
    return [
        hex_file(plain + [":00000001FF"]),
        hex_file(plain + [":00000001FF"], eol="\n"),
        # a 0x20-byte gap between two records
        hex_file([hex_record(0, 0x0000, program[:16]), hex_record(0, 0x0030, program[16:32]), ":00000001FF"]),
        # extended linear address 0x0801: only the low byte counts (offset 0x10000)
        hex_file([hex_record(4, 0, b"\x08\x01"), hex_record(0, 0x0100, program[:16]), ":00000001FF"]),
        # extended segment address, start addresses (types 03, 05)
        hex_file([hex_record(2, 0, b"\x10\x00"), hex_record(0, 0x0000, program[:8]),
                  hex_record(3, 0, b"\x00\x00\x01\x00"), hex_record(5, 0, b"\x00\x00\x01\x00"), ":00000001FF"]),
        # bad checksum on the second line
        hex_file([hex_record(0, 0, program[:16]), hex_record(0, 16, program[16:32])[:-2] + "00", ":00000001FF"]),
        # lines after the end record, no end record
        hex_file([hex_record(0, 0, program[:4]), ":00000001FF", hex_record(0, 4, program[4:8])]),
        hex_file([hex_record(0, 0, program[:4])]),
    ]


@seeds("hex_decodifica")
def hex_decodifica_seeds():
    return read_hex_seeds() + [
        # the highest address of the 1 MiB buffer, and one past it
        b"\x00" + hex_file([hex_record(4, 0, b"\x00\x0F"), hex_record(0, 0xFFFF, b"\x01"), ":00000001FF"]),
        b"\x00" + hex_file([hex_record(4, 0, b"\x00\x10"), hex_record(0, 0x0000, b"\x01"), ":00000001FF"]),
    ]


def bcs_record(seed0, seed1, header, program):
    out = bytearray([ord(seed0), ord(seed1)])
    for separator, text in zip(range(0x09, 0x0E), header):
        out.append(separator)
        out += text.encode("cp1252")
    out.append(0x0E)
    out += program
    out.append(0x0F)
    return bytes(out)


def bcs_scramble(plain):
    s0, s1 = plain[0], plain[1]
    k = s0
    text = bytearray(plain[:2])
    for c in plain[2:]:
        k = (k + s1) & 0xFF
        text += b"%02X" % (c ^ k)
    return bytes(text) + b"\r\n"


@seeds("importa_prg")
def importa_prg_seeds():
    header = ["PIC18F452", "SCHEDA_IO", "1.02", "12/12/2026", "prova perch\u00e9"]
    plain = bcs_record("0", "7", header, sample_program(48))
    text = bcs_scramble(plain)
    return [
        text,
        text[:2] + text[2:40] + b"\r\n" + text[40:],   # split over two lines
        text.replace(b"\r\n", b"\n"),
        bcs_scramble(bcs_record("0", "0", ["", "", "", "", ""], b"")),
        text[:-5] + b"\r\n",                          # odd digit count
        bcs_scramble(plain[:-1]),                     # no end mark
    ]


def bcsx_container(program, page, compress, ext="bcsx", comment="fw"):
    padded = program + b"\xFF" * (-len(program) % page)
    pages = len(padded) // page
    meta = bytes([0x81 if compress else 0x01])
    meta += (3).to_bytes(2, "big") + (1).to_bytes(2, "big") + bytes([1, 2, 3])
    meta += (2026).to_bytes(2, "big") + bytes([12, 12, 14, 30])
    meta += (0).to_bytes(4, "big") + (len(program) - 1).to_bytes(4, "big")
    meta += page.to_bytes(2, "big") + pages.to_bytes(2, "big") + len(padded).to_bytes(4, "big")
    meta += crc16_modbus(padded).to_bytes(2, "big") + bytes([len(comment)]) + comment.encode()
    out = bytes([len(ext)]) + ext.encode() + crc16_modbus(meta).to_bytes(2, "big") + len(meta).to_bytes(2, "big") + meta
    if compress:
        stored, table = b"", b""
        for i in range(pages):
            raw = padded[i * page:(i + 1) * page]
            packed = lz77_encode(raw)
            kept = packed if len(packed) < page else raw
            stored += kept
            table += len(kept).to_bytes(2, "big")
        out += crc16_modbus(table).to_bytes(2, "big") + table
        data = stored
    else:
        data = padded
    return out + crc16_modbus(data).to_bytes(2, "big") + len(data).to_bytes(4, "big") + data


@seeds("read_bcsx")
def read_bcsx_seeds():
    program = sample_program(200) + bytes(range(56))  # the last page does not compress
    files = [
        bcsx_container(program, 64, compress=False),
        bcsx_container(program, 64, compress=True),
        bcsx_container(program[:100], 128, compress=True, ext="binx", comment=""),
        bcsx_container(program, 64, compress=True)[:-10],  # truncated
    ]
    # First byte odd: the target rewrites the CRCs (they are right here already).
    return [b"\x00" + f for f in files] + [b"\x01" + f for f in files[1:3]]


PERCORSI = b"{\r\n  \"db\": \"./data/base.mdb\",\r\n  \"db_commesse\": \"%ProgramFiles%/Commesse/commesse.mdb\",\r\n" \
           b"  \"tftpd32\": \".\\\\tftpd32.exe\"\r\n}\r\n"
CONFIGURAZIONE = b"{\"FAMIGLIE\": [{\"nome\": \"Espansioni\"}, {\"nome\": \"Tastiere\"}]}"
GUASTI = "\u00a7Alimentazione\r\nTensione assente\r\n\r\nControllare il fusibile\r\n\u00a7Bus\r\nNessuna risposta\r\n"
MICRO = b"{\"ELENCO\": [{\"MICRO\": [\"PIC18F452\", \"18F452\"], \"size\": 64}, {\"MICRO\": [\"STM32F103\"], \"size\": \"1024\"}]}"
SETTAGGI = b"{\"ENUM_CLIENTE\": [\"Base\"], \"ENUM_SW\": [1, 2], \"MASK_HW\": [\"0x0F\"], \"CONFIGURAZIONI\": [{}]}"
CLOUD = b"{\"DOMINI\": [{\"id\": \"1\", \"dominio\": \"cloud.example\", \"famiglia\": \"F\", \"cliente\": \"C\"}]}"


@seeds("percorsi")
def percorsi_seeds():
    files = [PERCORSI, CONFIGURAZIONE, GUASTI.encode("utf-8"), MICRO, SETTAGGI, CLOUD]
    return [
        b"\0".join(files),
        b"\0".join([PERCORSI, CONFIGURAZIONE, GUASTI.encode("cp1252"), b"", b"", b""]),
        b"\0".join([b"{\"db\": \"data/base.mdb\"}", b"", b"", MICRO, b"", b"",
                    b"", b"[\"array\"]", b"\xA7A\r\ntext\r\n\xA7a\r\nagain\r\n", b"{}", b"{\"ENUM_SW\": []}", b"nothing"]),
        b"\0\0\0" + MICRO,
    ]


def chunked(setup, lengths, reply):
    """Input of the receive-parser targets: set-up byte, chunk lengths (1..256), reply."""
    return bytes([setup, len(lengths)] + [n - 1 for n in lengths]) + reply


CHUNKINGS = [[], [1], [3, 10], [7], [2, 5, 1]]


@seeds("ricevi_frame")
def ricevi_frame_seeds():
    out = []
    for set_index, markers in enumerate(MARKERS):
        start, stop, boot_start, boot_stop = markers
        serial = boot_reply([0x01] + list(b"12345678901234567890"), markers)
        replies = [
            (0, serial),
            (1, boot_reply([0x02, 0x01], markers)),
            (1, boot_reply([0x02, 0x02], markers)),
            (2, boot_reply([0x04, 0x01], markers)),
            (3, bytes([boot_start]) + b"OK" + bytes([boot_stop])),
            (4, command_frame(markers, ord("S"), bytes([0x01, 0x0D]))),
            (5, command_frame(markers, ord("S"), bytes([0x01, 0x0D, 0x12, 0x34, 0x01, 0x02]))),
        ]
        for awaited, reply in replies:
            for lengths in CHUNKINGS[:3] if awaited == 0 else CHUNKINGS[:2]:
                out.append(chunked(set_index | awaited << 1, lengths, reply))
        # noise before the reply, and a second reply behind it
        out.append(chunked(set_index, [5], b"\x00\x13" + serial + serial))
    return out


@seeds("ricevi_modbus")
def ricevi_modbus_seeds():
    frame = modbus_write(0x01, 0x0000, 0x00AA)
    answer = bytes([0x01, 0x06, 0x00, 0x00, 0xAA, 0x00])
    crc = crc16_modbus(answer)
    answer += bytes([crc & 0xFF, crc >> 8])
    out = []
    for lengths in CHUNKINGS:
        out.append(chunked(0, lengths, frame))
        out.append(chunked(1, lengths, answer))
    out.append(chunked(0, [4], b"\x06\x06\x01" + frame))
    out.append(chunked(0, [3], modbus_write(0x10, 0x0102, 0x0304) + modbus_write(0x11, 0x0006, 0x0606)))
    out.append(chunked(0, [1], frame[:-1] + b"\x00" + frame))
    return out


@seeds("serial_number")
def serial_number_seeds():
    return [
        b"12345678901234567890",
        b"00000000000000000000",
        b"98765432109876543210MOD001,01/01/2020\nMOD002,2021-06-30\n",
        b"1234567890\n",
        b"ABCDEFGHIJKLMNOPQRST,31/12/99\n.,./../..",
    ]


@seeds("version_reply")
def version_reply_seeds():
    out = []
    for kind_index in (2, 3, 4, 6):  # BADGE_READER, DISPO_CENTRALE, TERMINALE_GRAPH, SENSORE_LUT
        payload = bytes([0x01, 0x0D, 0x34, 0x12, 0x02, 0x05, 0x0C, 0x0C, 0x1A])
        frame = command_frame(MARKERS[0], ord("S"), payload)
        padded = frame[:-3] + b"12345678901234567890" + bytes([1, 2, 0x41, 0x42]) + frame[-3:]
        out += [bytes([kind_index]) + frame, bytes([kind_index]) + padded]
    out.append(b"\x03" + b"\x02" + b"0000" + b"FW 1.02.03" + b"12345678901234567890")
    out.append(b"\xFF" + b"\x02xx")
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
