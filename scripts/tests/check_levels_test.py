"""The level check on small trees: what it lets through and what it reports."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(__file__), '..', 'check-levels.py')

LEVELS = 'low 1\nhigh 2\nhigh/sub 3\n'


def run(files):
    with tempfile.TemporaryDirectory() as root:
        files = dict(files)
        files.setdefault('scripts/levels.txt', LEVELS)
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), 'w') as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


BASE = {
    'low/CMakeLists.txt': 'add_library(low STATIC Low.cpp)\n',
    'low/Low.h': '',
    'low/Low.cpp': '#include "Low.h"\n#include <QString>\n',
    'high/CMakeLists.txt': (
        'add_library(high STATIC High.cpp)\n'
        '# target_link_libraries(low PRIVATE high) in a comment is no link\n'
        'target_link_libraries(high PUBLIC low Qt5::Core\n  PRIVATE ${CMAKE_DL_LIBS})\n'
        'add_subdirectory(sub)\n'),
    'high/High.h': '#include "Low.h"\n',
    'high/High.cpp': '#include "High.h"\n',
    'high/sub/CMakeLists.txt': 'add_library(sub STATIC Sub.cpp)\ntarget_link_libraries(sub high)\n',
    'high/sub/Sub.cpp': '#include "High.h"\n',
}


class LevelCheck(unittest.TestCase):
    def test_uses_that_point_down_pass(self):
        code, out = run(BASE)
        self.assertEqual(code, 0, out)

    def test_uses_of_a_higher_level_are_reported(self):
        cases = [
            ('upward include',
             {'low/Low.cpp': '#include "Low.h"\n\n#include "High.h"\n'},
             'low/Low.cpp:3: #include "High.h" (high, level 2) from low, level 1'),
            ('include from a deeper folder of a higher level',
             {'high/sub/Sub.h': '', 'high/High.cpp': '#include <Sub.h>\n'},
             'high/High.cpp:1: #include "Sub.h" (high/sub, level 3) from high, level 2'),
            ('upward link over several lines',
             {'low/CMakeLists.txt': 'add_library(low STATIC Low.cpp)\ntarget_link_libraries(low\n  PUBLIC high)\n'},
             'low/CMakeLists.txt:2: low (low, level 1) links high (high, level 2)'),
            ('upward link of a test program',
             {'low/tests/CMakeLists.txt': 'lumvane_add_gtest(low_test SOURCES T.cpp LIBS low sub)\n'},
             'low/tests/CMakeLists.txt:1: low_test (low, level 1) links sub (high/sub, level 3)'),
            ('upward build dependency',
             {'low/CMakeLists.txt': 'add_library(low STATIC Low.cpp)\nadd_dependencies(low sub)\n'},
             'low/CMakeLists.txt:2: low (low, level 1) links sub (high/sub, level 3)'),
            ('folder without a level',
             {'other/CMakeLists.txt': 'add_library(other STATIC O.cpp)\n'},
             'other/CMakeLists.txt: the folder other has no level'),
        ]
        for name, change, expected in cases:
            with self.subTest(name):
                files = dict(BASE)
                files.update(change)
                code, out = run(files)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)

    def test_header_beside_the_file_wins_over_one_of_the_same_name(self):
        files = dict(BASE)
        files.update({'high/Low.h': '', 'low/Low.cpp': '#include "Low.h"\n'})
        self.assertEqual(run(files)[0], 0)
        files.update({'low/Other.cpp': '#include "../high/Low.h"\n'})
        code, out = run(files)
        self.assertEqual(code, 1, out)
        self.assertIn('low/Other.cpp:1', out)

    def test_build_trees_are_not_read(self):
        files = dict(BASE)
        files.update({'build/CMakeCache.txt': '', 'build/low/Gen.cpp': '#include "High.h"\n',
                      'build/CMakeLists.txt': ''})
        code, out = run(files)
        self.assertEqual(code, 0, out)


if __name__ == '__main__':
    unittest.main()
