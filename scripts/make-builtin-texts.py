#!/usr/bin/env python3
"""Writes src/i18n/BuiltInTexts.cpp from the [1033] section of data/MorvaneSealertrl.ini.

The program carries these English texts so that it runs without its translation
file; run this after changing the English section (a test holds the two equal).
"""
import json
import pathlib

root = pathlib.Path(__file__).resolve().parent.parent
lines = (root / "data/MorvaneSealertrl.ini").read_text(encoding="utf-8").split("\n")
records, inside = [], False
for line in lines:
    line = line.rstrip("\r")
    if not inside:
        inside = line == "[1033]"
    elif line == "[EOL]":
        break
    elif len(line) >= 5:
        records.append((int(line[:5]), line[6:]))

out = ['#include "i18n/BuiltInTexts.h"', "", "namespace sealer {", "",
       "// The [1033] section of data/MorvaneSealertrl.ini, record for record, written",
       "// by scripts/make-builtin-texts.py (a test holds the two equal).",
       "// clang-format off",
       "const std::vector<TranslationEntry>& BuiltInEnglishTexts()", "{",
       "    static const std::vector<TranslationEntry> texts = {"]
for number, text in records:
    out.append("        {%d, %s}," % (number, json.dumps(text, ensure_ascii=False)))
out += ["    };", "    return texts;", "}", "// clang-format on", "", "}  // namespace sealer", ""]
(root / "src/i18n/BuiltInTexts.cpp").write_text("\n".join(out), encoding="utf-8")
