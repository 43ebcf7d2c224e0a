#!/usr/bin/env python3
"""Writes the E-EDID blocks of the default simulated world's displays as hex text.

Run once and paste the output into Resources/share/World/default-world.json; the world
file keeps the bytes, this script only shows where they came from.
"""


def manufacturer_id(letters):
    a, b, c = (ord(ch) - 64 for ch in letters)
    value = (a << 10) | (b << 5) | c
    return [value >> 8, value & 0xFF]


def chromaticity(red, green, blue, white):
    coords = [round(v * 1024) for xy in (red, green, blue, white) for v in xy]
    rx, ry, gx, gy, bx, by, wx, wy = coords
    low_rg = ((rx & 3) << 6) | ((ry & 3) << 4) | ((gx & 3) << 2) | (gy & 3)
    low_bw = ((bx & 3) << 6) | ((by & 3) << 4) | ((wx & 3) << 2) | (wy & 3)
    return [low_rg, low_bw] + [v >> 2 for v in coords]


def detailed_timing(clock_khz, h_active, h_front, h_sync, h_back, v_active, v_front, v_sync,
                    v_back, width_mm, height_mm):
    clock = clock_khz // 10
    h_blank = h_front + h_sync + h_back
    v_blank = v_front + v_sync + v_back
    return [
        clock & 0xFF, clock >> 8,
        h_active & 0xFF, h_blank & 0xFF, ((h_active >> 8) << 4) | (h_blank >> 8),
        v_active & 0xFF, v_blank & 0xFF, ((v_active >> 8) << 4) | (v_blank >> 8),
        h_front & 0xFF, h_sync & 0xFF, ((v_front & 0xF) << 4) | (v_sync & 0xF),
        ((h_front >> 8) << 6) | ((h_sync >> 8) << 4) | ((v_front >> 4) << 2) | (v_sync >> 4),
        width_mm & 0xFF, height_mm & 0xFF, ((width_mm >> 8) << 4) | (height_mm >> 8),
        0, 0, 0x1A,
    ]


def text_descriptor(tag, text):
    data = text.encode("ascii")[:13]
    if len(data) < 13:
        data += b"\n" + b" " * (12 - len(data))
    return [0, 0, 0, tag, 0] + list(data)


def range_limits(v_min, v_max, h_min_khz, h_max_khz, max_clock_mhz):
    return [0, 0, 0, 0xFD, 0, v_min, v_max, h_min_khz, h_max_khz, (max_clock_mhz + 9) // 10,
            0, 0x0A] + [0x20] * 6


def with_checksum(block):
    assert len(block) == 127, len(block)
    return block + [(-sum(block)) & 0xFF]


def base_block(maker, product, serial, week, year, video_input, size_cm, features, colours,
               established, descriptors, extensions):
    block = [0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00]
    block += manufacturer_id(maker)
    block += [product & 0xFF, product >> 8]
    block += [(serial >> (8 * i)) & 0xFF for i in range(4)]
    block += [week, year - 1990, 1, 4, video_input, size_cm[0], size_cm[1], 120, features]
    block += chromaticity(*colours)
    block += established
    block += [0x01, 0x01] * 8
    for d in descriptors:
        assert len(d) == 18
        block += d
    block += [extensions]
    return with_checksum(block)


def cea_block():
    # A video data block naming 1080p60 (VIC 16) and 720p60 (VIC 4); no further timings.
    data_blocks = [0x42, 0x10, 0x04]
    block = [0x02, 0x03, 4 + len(data_blocks), 0x00] + data_blocks
    block += [0] * (127 - len(block))
    return with_checksum(block)


def hex_text(blocks):
    return "".join("%02X" % b for block in blocks for b in block)


srgb = ((0.640, 0.330), (0.300, 0.600), (0.150, 0.060), (0.3127, 0.3290))
lcd = base_block(
    "LMX", 0x2418, 0x0001A2F3, 14, 2024, 0xA5, (52, 32), 0xE6, srgb, [0x21, 0x08, 0x00],
    [
        detailed_timing(154000, 1920, 48, 32, 80, 1200, 3, 6, 26, 518, 324),
        range_limits(48, 76, 30, 94, 170),
        text_descriptor(0xFC, "ColorView 24"),
        text_descriptor(0xFF, "LMX24A0107411"),
    ],
    1)

laptop_colours = ((0.590, 0.350), (0.330, 0.555), (0.155, 0.120), (0.3130, 0.3290))
laptop = base_block(
    "QPL", 0x156F, 0, 0, 2023, 0xA5, (34, 19), 0x02, laptop_colours, [0x00, 0x00, 0x00],
    [
        detailed_timing(148500, 1920, 88, 44, 148, 1080, 4, 5, 36, 344, 194),
        [0, 0, 0, 0x10, 0] + [0] * 13,
        text_descriptor(0xFE, "QPL"),
        text_descriptor(0xFE, "QP156FHD-N41"),
    ],
    0)

print("lcd", hex_text([lcd, cea_block()]))
print("laptop", hex_text([laptop]))
