import tempfile
import unittest
from pathlib import Path

import numpy as np

from parakeet_export import reference


class WerTest(unittest.TestCase):
    def test_edit_distance(self):
        ref = "had he married a more a amiable woman".split()
        self.assertEqual(reference.word_errors(ref, "had he married a more amiable woman".split()), 1)
        self.assertEqual(reference.word_errors(ref, ref), 0)
        self.assertEqual(reference.word_errors(["a", "b"], []), 2)
        self.assertEqual(reference.word_errors([], ["x"]), 1)
        self.assertEqual(reference.word_errors("four of clubs".split(), "for of clubs too".split()), 2)

    def test_normalisation(self):
        self.assertEqual(reference.normalise("He was not an ill-disposed young man, Mr. Dashwood's."),
                         "he was not an ill disposed young man mr dashwoods".split())
        self.assertEqual(reference.normalise("Zwölf  Äpfel!"), ["zwölf", "äpfel"])

    def test_pieces_to_text(self):
        pieces = {0: "▁he", 1: "▁was", 2: "n", 3: "'t", 4: "▁2", 5: "0"}
        self.assertEqual(reference.ids_to_text([0, 1, 2, 3, 4, 5], pieces), "he wasn't 20")


class ClipsTest(unittest.TestCase):
    def test_transcripts_and_clips(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            (root / "librivox").mkdir()
            (root / "librivox" / "book-0880.wav").write_bytes(b"")
            (root / "librivox" / "transcription").write_text(
                "<s> he was not an ill disposed young man </s> (book-0880)\n")
            np.arange(-3, 3, dtype="<i2").tofile(root / "numbers.raw")
            clips = reference.find_clips(root)
            self.assertEqual([(c.path.name, c.group, c.text) for c in clips],
                             [("book-0880.wav", "librivox", "he was not an ill disposed young man"),
                              ("numbers.raw", "raw", None)])
            np.testing.assert_array_equal(reference.load_audio(root / "numbers.raw"),
                                          np.arange(-3, 3) / 32768.0)


if __name__ == "__main__":
    unittest.main()
