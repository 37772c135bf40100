#!/usr/bin/env python3
"""Writes src/controls/toolbar_pictures_data.cpp: the PNG files of this folder as byte arrays."""
import os
import shutil
import subprocess

import draw_icons

here = os.path.dirname(os.path.abspath(__file__))
target = os.path.join(here, "..", "..", "src", "controls", "toolbar_pictures_data.cpp")

out = ["// Written by resources/icons/embed.py from the PNG files beside it; do not edit.",
       '#include "controls/toolbar_pictures.h"', "", "#include <QByteArray>", "",
       "namespace ToolbarPictures {", "", "namespace {", ""]
names = [name for name, _ in draw_icons.PICTURES]
for index, name in enumerate(names):
    with open(os.path.join(here, name), "rb") as f:
        data = f.read()
    out.append(f"// {name}")
    out.append(f"const unsigned char kPicture{index}[] = {{")
    for start in range(0, len(data), 16):
        out.append("    " + ", ".join(f"0x{b:02x}" for b in data[start:start + 16]) + ",")
    out.append("};")
    out.append("")
out.append("struct Entry {")
out.append("    const char* name;")
out.append("    const unsigned char* bytes;")
out.append("    int size;")
out.append("};")
out.append("")
out.append("const Entry kEntries[] = {")
for index, name in enumerate(names):
    out.append(f'    {{"{name}", kPicture{index}, int(sizeof kPicture{index})}},')
out.append("};")
out.append("")
out.append("static_assert(sizeof kEntries / sizeof kEntries[0] == Count);")
out.append("")
out.append("} // namespace")
out.append("")
out.append("const char* fileName(int index) {")
out.append('    return index >= 0 && index < Count ? kEntries[index].name : "";')
out.append("}")
out.append("")
out.append("QByteArray data(int index) {")
out.append("    if (index < 0 || index >= Count)")
out.append("        return {};")
out.append("    return QByteArray::fromRawData(reinterpret_cast<const char*>(kEntries[index].bytes), kEntries[index].size);")
out.append("}")
out.append("")
out.append("} // namespace ToolbarPictures")
with open(target, "w") as f:
    f.write("\n".join(out) + "\n")
if shutil.which("clang-format"):
    subprocess.run(["clang-format", "-i", target], check=True)
print(os.path.normpath(target))
