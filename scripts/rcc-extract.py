#!/usr/bin/env python3
# Unpacks the files of a Qt binary resource (.rcc) into a folder.
#   rcc-extract.py <file.rcc> <folder>
import os, struct, sys, zlib

def main():
    data = open(sys.argv[1], 'rb').read()
    out = sys.argv[2]
    if data[:4] != b'qres':
        sys.exit('not a Qt resource file')
    version, tree, payload, names = struct.unpack('>IIII', data[4:20])
    node = 22 if version >= 2 else 14
    def name(off):
        n = struct.unpack('>H', data[names + off:names + off + 2])[0]
        return data[names + off + 6:names + off + 6 + 2 * n].decode('utf-16-be')
    def walk(index, prefix):
        at = tree + index * node
        name_off, flags = struct.unpack('>IH', data[at:at + 6])
        here = os.path.join(prefix, name(name_off)) if index else prefix
        if flags & 2:
            count, first = struct.unpack('>II', data[at + 6:at + 14])
            for i in range(count):
                walk(first + i, here)
            return
        off = struct.unpack('>I', data[at + 10:at + 14])[0]
        size = struct.unpack('>I', data[payload + off:payload + off + 4])[0]
        body = data[payload + off + 4:payload + off + 4 + size]
        if flags & 1:
            body = zlib.decompress(body[4:])
        elif flags & 4:
            return  # zstd bodies are left out
        real = os.path.normpath(os.path.join(out, here))
        if not real.startswith(os.path.normpath(out) + os.sep):
            return
        os.makedirs(os.path.dirname(real), exist_ok=True)
        with open(real, 'wb') as f:
            f.write(body)
    walk(0, '')

main()
