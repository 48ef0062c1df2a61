"""The third-party components of Torkvane's downloads, read from what the build found.

- The web document's npm packages: the JSON that the web build writes from the bundler's module graph
  (ui/dist/.vite/third-party.json, ui/licensing/thirdPartyNotices.ts).
- The Windows program's native parts: packaging/third-party/native.json, resolved against the link
  map of torkvane.exe (link_map.py), which gives each part the archives and members it brought in and,
  for a part built by Debian, its package and version.
"""
import json
import re
from pathlib import Path


def load_json(path):
    return json.loads(Path(path).read_text(encoding='utf-8'))


# --- SPDX expressions, as far as the notices need them --------------------------------------------

TOKEN = re.compile(r'\(|\)|[^\s()]+')


def parse_spdx(text):
    """The expression as a tree: ('id', x) | ('with', id, exception) | ('and'|'or', left, right)."""
    tokens = TOKEN.findall(text)
    at = 0

    def atom():
        nonlocal at
        token = tokens[at]
        at += 1
        if token == '(':
            inner = either()
            if tokens[at] != ')':
                raise ValueError(f'"{text}": a bracket is not closed')
            at += 1
            return inner
        if at < len(tokens) and tokens[at] == 'WITH':
            at += 2
            return ('with', token, tokens[at - 1])
        return ('id', token)

    def both():
        nonlocal at
        left = atom()
        while at < len(tokens) and tokens[at] == 'AND':
            at += 1
            left = ('and', left, atom())
        return left

    def either():
        nonlocal at
        left = both()
        while at < len(tokens) and tokens[at] == 'OR':
            at += 1
            left = ('or', left, both())
        return left

    tree = either()
    if at != len(tokens):
        raise ValueError(f'"{text}" is no SPDX expression')
    return tree


def spdx_ids(tree):
    if tree[0] == 'id':
        return [tree[1]]
    if tree[0] == 'with':
        return [f'{tree[1]} WITH {tree[2]}']
    return spdx_ids(tree[1]) + spdx_ids(tree[2])


def spdx_text(tree, parent=None):
    if tree[0] == 'id':
        return tree[1]
    if tree[0] == 'with':
        return f'{tree[1]} WITH {tree[2]}'
    operator = tree[0].upper()
    text = f'{spdx_text(tree[1], tree[0])} {operator} {spdx_text(tree[2], tree[0])}'
    return f'({text})' if parent is not None and parent != tree[0] else text


def effective_license(package):
    """The package's licence together with the licences of code copied into it."""
    tree = parse_spdx(package['license'])
    for code in package.get('embedded', []):
        if code['license'] not in spdx_ids(tree):
            tree = ('and', tree, ('id', code['license']))
    return spdx_text(tree)


# Debian's short names (copyright-format 1.0) where they differ from SPDX.
DEBIAN_NAMES = {'MIT': 'Expat', 'BSD-3-Clause': 'BSD-3-clause', 'BSD-2-Clause': 'BSD-2-clause'}


def debian_license(expression):
    """An SPDX expression in Debian's syntax: lower-case operators, a comma where a bracket groups."""
    def render(tree, parent=None):
        if tree[0] == 'id':
            return DEBIAN_NAMES.get(tree[1], tree[1])
        if tree[0] == 'with':
            return f'{DEBIAN_NAMES.get(tree[1], tree[1])} with {tree[2]} exception'
        text = f'{render(tree[1], tree[0])} {tree[0]} {render(tree[2], tree[0])}'
        return text if parent is None or parent == tree[0] else None

    tree = parse_spdx(expression)
    if tree[0] in ('and', 'or'):
        parts = []
        for side in (tree[1], tree[2]):
            inner = render(side, tree[0])
            parts.append(inner if inner is not None else render(side))
        joiner = f', {tree[0]} ' if any(side[0] in ('and', 'or') and side[0] != tree[0]
                                         for side in (tree[1], tree[2])) else f' {tree[0]} '
        return joiner.join(parts)
    return render(tree)
