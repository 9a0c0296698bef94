import unittest
from pathlib import Path

import numpy as np

from parakeet_export import frontend

CLIP = Path("/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0880.wav")


def speech_like(n: int, seed: int = 1) -> np.ndarray:
    rng = np.random.default_rng(seed)
    t = np.arange(n) / 16000.0
    voiced = 0.3 * np.sin(2 * np.pi * (120 + 80 * t) * t) * (1 + np.sin(2 * np.pi * 3 * t))
    return (voiced + 0.02 * rng.standard_normal(n)).astype(np.float32)


class FrontEndTest(unittest.TestCase):
    def test_matches_the_reference_feature_extractor(self):
        from transformers.models.parakeet.feature_extraction_parakeet import ParakeetFeatureExtractor

        extractor = ParakeetFeatureExtractor(feature_size=128)
        signals = [speech_like(24_321), speech_like(1_000, seed=2)]
        if CLIP.exists():
            import soundfile

            signals.append(soundfile.read(str(CLIP), dtype="float32")[0])
        for x in signals:
            ours = frontend.features(x)
            theirs = extractor(x, sampling_rate=16000, return_tensors="np")["input_features"][0].T
            self.assertEqual(ours.shape, (1, 128, len(x) // 160))
            # theirs has one extra, masked frame at the end
            np.testing.assert_allclose(ours[0], theirs[:, : ours.shape[2]], atol=1e-4)

    def test_only_the_valid_samples_count(self):
        x = speech_like(16_000)
        padded = np.concatenate([x, np.zeros(8_000, np.float32), np.ones(100, np.float32)])
        np.testing.assert_array_equal(frontend.features(padded, audio_length=len(x)), frontend.features(x))
        # a shorter valid length really changes the normalisation
        self.assertEqual(frontend.features(x, audio_length=8_000).shape[2], 50)

    def test_every_bin_is_normalised(self):
        f = frontend.features(speech_like(32_000))[0]
        np.testing.assert_allclose(f.mean(axis=1), 0.0, atol=1e-4)
        np.testing.assert_allclose(f.std(axis=1, ddof=1), 1.0, atol=1e-3)

    def test_refuses_too_short_input(self):
        with self.assertRaises(ValueError):
            frontend.features(np.zeros(300, np.float32))
        with self.assertRaises(ValueError):
            frontend.features(np.zeros(1000, np.float32), audio_length=2000)


if __name__ == "__main__":
    unittest.main()
