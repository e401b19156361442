#!/usr/bin/env python3
"""Writes the seed inputs of the reply-path targets (fuzz/corpus/tcp_reply, rtu_reply):
valid replies, whole and cut into reads or pieces, in the script format that the
comment at the top of fuzz_tcp_reply.cpp and fuzz_rtu_reply.cpp describes.
Run from the top of the tree: python3 fuzz/make_comm_seeds.py"""
import os


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return bytes([crc & 0xFF, crc >> 8])


def rtu(pdu):
    return pdu + crc16(pdu)


def mbap(tid, pdu):
    return bytes([tid >> 8, tid & 0xFF, 0, 0, 0, len(pdu)]) + pdu


def reads(frame, *cuts):
    """The frame as reads (op 0) of the given lengths; the rest in a last read."""
    out, pos = b"", 0
    for n in list(cuts) + [len(frame)]:
        n = min(n, len(frame) - pos)
        if n <= 0:
            break
        out += bytes([0, n]) + frame[pos:pos + n]
        pos += n
    return out


READ2 = bytes([1, 3, 4, 0x12, 0x34, 0x56, 0x78])          # unit 1, two registers
WRITE16 = bytes([1, 0x10, 0, 0, 0, 2])                    # function 16, two registers
WRITE6 = bytes([1, 6, 0, 0, 0, 0x2A])                     # function 6, value 42
EXC = bytes([1, 0x83, 2])

TCP = {
    # setup byte: bit 0 RTU framing, bit 1 older, bit 2 reconnect, bits 3-7 quantity - 1
    "read-whole": bytes([0x08]) + reads(mbap(0, READ2)),
    "read-older": bytes([0x0A]) + reads(mbap(0, READ2)),
    "read-in-two-reads": bytes([0x08]) + reads(mbap(0, READ2), 6),
    "exception": bytes([0x08]) + reads(mbap(0, EXC)),
    # a write of one register (op 3: function 6 of unit 1, value 42) behind the read
    "read-then-write6": bytes([0x08, 3, 4, 42]) + reads(mbap(0, READ2)) + reads(mbap(1, WRITE6)),
    # silence for 1.1 s, the repeat (transaction 1) answered
    "repeat-answered": bytes([0x08, 4 | (11 << 3)]) + reads(mbap(1, READ2)),
    # reconnect on: two time-outs close the link, the attempt succeeds, the held read is answered
    "reconnect": bytes([0x0C, 4 | (31 << 3), 4 | (11 << 3), 7 | (1 << 3)]) + reads(mbap(2, READ2)),
    "rtu-read": bytes([0x09]) + reads(rtu(READ2)),
    "rtu-exception": bytes([0x09]) + reads(rtu(EXC)),
    "rtu-write16": bytes([0x09, 3, 5, 1]) + reads(rtu(READ2)) + reads(rtu(WRITE16)),
    "close-open": bytes([0x08, 6, 6 | (1 << 3), 7 | (1 << 3), 3, 4, 42]) + reads(mbap(1, WRITE6)),
}

RTU = {
    # setup byte: bit 0 older, bits 1-7 quantity - 1 of the first read
    "read-whole": bytes([0x02]) + reads(rtu(READ2)),
    "read-older": bytes([0x03]) + reads(rtu(READ2)),
    "read-in-pieces": bytes([0x02]) + reads(rtu(READ2), 1, 3, 2),
    "exception": bytes([0x02]) + reads(rtu(EXC)),
    "read-then-write16": bytes([0x02, 5, 5, 1]) + reads(rtu(READ2)) + reads(rtu(WRITE16)),
    "repeat-answered": bytes([0x02, 6 | (10 << 3)]) + reads(rtu(READ2)),
    "close-open": bytes([0x02, 7, 5, 4, 42]) + reads(rtu(WRITE6)),
}

for folder, seeds in (("tcp_reply", TCP), ("rtu_reply", RTU)):
    path = os.path.join("fuzz", "corpus", folder)
    os.makedirs(path, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(path, name + ".bin"), "wb") as f:
            f.write(data)
