#!/usr/bin/python3
"""Writes the faces a Chinese Windows has (微软雅黑, 仿宋, 宋体), made from free CJK fonts
under those faces' own names, into a Wine prefix's font folder, and prints the registry lines
that list them. Wine's font replacements are not enough: DirectWrite, through which pango
finds its faces, knows a face only by the names in its font file, and only the files that the
registry lists.
Usage: system_faces.py FONTS_DIR"""
import sys

from fontTools.ttLib import TTCollection

# (file written, English name, Chinese name, style, the free font's file and family)
FACES = [
    ("msyh.ttf", "Microsoft YaHei", "微软雅黑", "Regular",
     "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "Noto Sans CJK SC"),
    ("msyhbd.ttf", "Microsoft YaHei", "微软雅黑", "Bold",
     "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", "Noto Sans CJK SC"),
    ("simfang.ttf", "FangSong", "仿宋", "Regular",
     "/usr/share/fonts/truetype/arphic/ukai.ttc", "AR PL UKai CN"),
    ("simsun.ttf", "SimSun", "宋体", "Regular",
     "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc", "Noto Serif CJK SC"),
]
WINDOWS, UNICODE_BMP, US_ENGLISH, PRC_CHINESE = 3, 1, 0x409, 0x804


def face_of(path, family):
    for font in TTCollection(path).fonts:
        names = font["name"]
        if family in (names.getDebugName(16), names.getDebugName(1)):
            return font
    sys.exit(f"system_faces: no face {family} in {path}")


def main():
    fonts_dir = sys.argv[1]
    for file, english, chinese, style, source, family in FACES:
        font = face_of(source, family)
        names = font["name"]
        # The old names go, so that nothing still finds the face by them.
        names.names = [n for n in names.names if n.nameID not in (1, 2, 3, 4, 6, 16, 17)]
        full = english if style == "Regular" else f"{english} {style}"
        for text, name_id in ((english, 1), (style, 2), (full, 3), (full, 4),
                              (full.replace(" ", ""), 6)):
            names.setName(text, name_id, WINDOWS, UNICODE_BMP, US_ENGLISH)
        names.setName(chinese, 1, WINDOWS, UNICODE_BMP, PRC_CHINESE)
        font.save(f"{fonts_dir}/{file}")
        print(f'"{full} (TrueType)"="{file}"')


main()
