"""The store generator's own tests (run from scripts/: python3 -m unittest storegen.test_content;
ctest runs them as StoreContent.Generator)."""

import filecmp
import os
import subprocess
import sys
import tempfile
import unittest

from storegen.common import obj, comp
from storegen.tree import named, ref, resolved

SCRIPTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(SCRIPTS, "..", "content")


class CleanRun(unittest.TestCase):
    def test_a_run_into_an_empty_folder_writes_the_committed_content(self):
        # The generator reads none of its earlier output: what it writes from nothing is
        # what is committed, file for file (run it after changing scripts/storegen/).
        with tempfile.TemporaryDirectory() as root:
            subprocess.run([sys.executable, os.path.join(SCRIPTS, "gen-store-content"), "--root", root],
                           check=True, stdout=subprocess.DEVNULL)
            out = os.path.join(root, "content")
            written = sorted(os.path.relpath(os.path.join(d, f), out) for d, _, fs in os.walk(out) for f in fs)
            self.assertIn(os.path.join("textures", "ProductLabels.png"), written, "Pillow is needed (python3-pil)")
            differ = [f for f in written
                      if not os.path.exists(os.path.join(CONTENT, f))
                      or not filecmp.cmp(os.path.join(out, f), os.path.join(CONTENT, f), shallow=False)]
            self.assertEqual(differ, [], "scripts/gen-store-content writes other content than is committed")


class References(unittest.TestCase):
    def test_a_reference_that_cannot_be_placed_stops_the_run(self):
        # Each would otherwise write a path to nothing, or to the wrong object.
        def scene(*refs_, extra=()):
            holder = obj("Holder", comps=[comp("Probe", targets=list(refs_))])
            return {"objects": [holder, obj("Twin"), obj("Twin")] + list(extra)}

        loose = obj("Loose")
        shared = obj("Shared")
        cases = [
            ("a node left out of the file", scene(ref(loose))),
            ("a name no object has", scene(named("Nobody"))),
            ("a name two objects have", scene(named("Twin"))),
            ("a node put in the tree twice", scene(ref(shared), extra=[shared, obj("Box", children=[shared])])),
            ("a reference in a file without objects", {"parts": [ref(loose)]}),
        ]
        for what, data in cases:
            with self.subTest(what), self.assertRaises(LookupError):
                resolved(data)


if __name__ == "__main__":
    unittest.main()
