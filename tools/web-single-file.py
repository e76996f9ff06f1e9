#!/usr/bin/env python3
"""Makes the web page one self-contained file that works opened from disk (file://), where a
browser loads no module beside the page: index.html with its style, its scripts and its icon
inlined, and both builds of the module (wasm inlined) as window.VormelModules. The manifest and
the service worker only work over http and are left out.

    tools/web-single-file.py INDEX.html PORTABLE-INLINE.js SIMD-INLINE.js OUT.html
"""
import base64
import pathlib
import re
import sys


def script_text(text):
    # Inside <script>, "</script" would end the element early.
    return text.replace("</script", "<\\/script")


def module_factory(path, key):
    # Each build declares a global VormelModule: kept inside a function of its own, so that
    # both can sit in one page.
    code = pathlib.Path(path).read_text(encoding="utf-8")
    return f"(function () {{\n{code}\nwindow.VormelModules.{key} = VormelModule;\n}})();\n"


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    index, portable, simd, out = map(pathlib.Path, sys.argv[1:])
    folder = index.parent
    page = index.read_text(encoding="utf-8")

    def inline_script(match):
        return "<script>\n" + script_text((folder / match.group(1)).read_text(encoding="utf-8")) + "</script>"

    def inline_style(match):
        return "<style>\n" + (folder / match.group(1)).read_text(encoding="utf-8") + "</style>"

    def inline_icon(match):
        icon = base64.b64encode((folder / match.group(1)).read_bytes()).decode("ascii")
        return f'<link rel="icon" href="data:image/svg+xml;base64,{icon}" type="image/svg+xml">'

    replaced = [
        (r'<link rel="manifest" href="[^"]*">\n?', lambda m: ""),
        (r'<link rel="icon" href="([^"]*)" type="image/svg\+xml">', inline_icon),
        (r'<link rel="stylesheet" href="([^"]*)">', inline_style),
        (r'<script src="([^"]*)"></script>', inline_script),
    ]
    for pattern, replacement in replaced:
        page, count = re.subn(pattern, replacement, page)
        if count == 0:
            sys.exit(f"web-single-file: {index} has no {pattern}; the page changed shape")
    modules = ("<script>\nwindow.VormelModules = {};\n" +
               script_text(module_factory(simd, "simd") + module_factory(portable, "portable")) +
               "</script>\n")
    # The modules before the page's own scripts, which look for them.
    first = page.index("<script>")
    page = page[:first] + modules + page[first:]
    if re.search(r'(src|href)="(?!data:|#)', page):
        sys.exit(f"web-single-file: {index} still names a file after inlining")
    out.write_text(page, encoding="utf-8")


main()
