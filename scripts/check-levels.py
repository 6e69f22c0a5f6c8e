#!/usr/bin/env python3
"""Fails when a target links or includes a target of a higher level.

Usage: check-levels.py [ROOT]

The levels come from scripts/levels.txt under ROOT (default: this script's
repository). Links are read from the CMake files (target_link_libraries,
add_dependencies and the LIBS of lumvane_add_*); includes from every C and
C++ source, resolved against the headers of the tree. Prints one line per
offence and exits 1 when there is any.
"""

import os
import re
import sys

SOURCE_SUFFIXES = ('.c', '.cc', '.cpp', '.h', '.hpp')
TARGET_COMMANDS = ('add_library', 'add_executable')
LINK_COMMANDS = ('target_link_libraries', 'add_dependencies')
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
COMMAND_RE = re.compile(r'\b([A-Za-z_][A-Za-z0-9_]*)\s*\(')


def read_levels(root):
    levels = {}
    path = os.path.join(root, 'scripts', 'levels.txt')
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].split()
            if not line:
                continue
            if len(line) != 2 or not line[1].isdigit():
                sys.exit(f'{path}:{number}: expected "folder level"')
            levels[line[0].strip('/')] = int(line[1])
    return levels


def tree_files(root):
    """Files of the tree, relative to root, without build trees or hidden folders."""
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith('.')
                         and not os.path.exists(os.path.join(folder, d, 'CMakeCache.txt')))
        for name in sorted(files):
            yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, '/')


def area_of(path, levels):
    """The deepest listed folder holding path, or None."""
    parts = path.split('/')[:-1]
    while parts:
        folder = '/'.join(parts)
        if folder in levels:
            return folder
        parts.pop()
    return None


def cmake_commands(text):
    """(command, arguments, line) of each call in a CMake file."""
    text = re.sub(r'#[^\n]*', '', text)
    position = 0
    while True:
        match = COMMAND_RE.search(text, position)
        if not match:
            return
        depth, end = 1, match.end()
        while end < len(text) and depth:
            depth += {'(': 1, ')': -1}.get(text[end], 0)
            end += 1
        arguments = text[match.end():end - 1].replace('"', ' ').split()
        yield match.group(1).lower(), arguments, text.count('\n', 0, match.start()) + 1
        position = end


def check_links(root, files, levels, offences):
    targets = {}   # name -> area
    uses = []      # (user, used, place)
    for path in files:
        if not (path.endswith('CMakeLists.txt') or path.endswith('.cmake')):
            continue
        area = area_of(path, levels)
        with open(os.path.join(root, path), encoding='utf-8') as f:
            text = f.read()
        for command, arguments, line in cmake_commands(text):
            if not arguments or '$' in arguments[0]:
                continue
            name, rest = arguments[0], arguments[1:]
            if command in TARGET_COMMANDS or command.startswith('lumvane_add_'):
                if area is not None:
                    targets[name] = area
            if command.startswith('lumvane_add_'):
                rest = rest[rest.index('LIBS') + 1:] if 'LIBS' in rest else []
            elif command not in LINK_COMMANDS:
                continue
            for used in rest:
                uses.append((name, used, f'{path}:{line}'))
    for user, used, place in uses:
        if user in targets and used in targets:
            a, b = targets[user], targets[used]
            if levels[b] > levels[a]:
                offences.append(f'{place}: {user} ({a}, level {levels[a]}) links '
                                f'{used} ({b}, level {levels[b]})')


def check_includes(root, files, levels, offences):
    headers = {}   # base name -> paths
    for path in files:
        if path.endswith(('.h', '.hpp')):
            headers.setdefault(path.rsplit('/', 1)[-1], []).append(path)
    for path in sorted(files):
        area = area_of(path, levels)
        if area is None or not path.endswith(SOURCE_SUFFIXES):
            continue
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            lines = f.readlines()
        here = path.rsplit('/', 1)[0]
        for number, text in enumerate(lines, 1):
            match = INCLUDE_RE.match(text)
            if not match:
                continue
            name = match.group(1)
            beside = os.path.normpath(f'{here}/{name}').replace(os.sep, '/')
            if beside in files:
                candidates = [beside]
            else:
                candidates = [h for h in headers.get(name.rsplit('/', 1)[-1], [])
                              if h == name or h.endswith('/' + name)]
            areas = [area_of(c, levels) for c in candidates]
            areas = [a for a in areas if a is not None]
            if areas and all(levels[a] > levels[area] for a in areas):
                b = min(areas, key=lambda a: levels[a])
                offences.append(f'{path}:{number}: #include "{name}" ({b}, level {levels[b]}) '
                                f'from {area}, level {levels[area]}')


def check_folders(root, files, levels, offences):
    for path in files:
        top = path.split('/', 1)[0]
        if path == f'{top}/CMakeLists.txt' and top not in levels:
            offences.append(f'{path}: the folder {top} has no level in scripts/levels.txt')


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1
                           else os.path.join(os.path.dirname(__file__), '..'))
    levels = read_levels(root)
    files = list(tree_files(root))
    file_set = set(files)
    offences = []
    check_folders(root, files, levels, offences)
    check_links(root, files, levels, offences)
    check_includes(root, file_set, levels, offences)
    for offence in offences:
        print(offence)
    if offences:
        print(f'{len(offences)} use(s) of a higher level')
        return 1
    print('levels: every link and include points down')
    return 0


if __name__ == '__main__':
    sys.exit(main())
