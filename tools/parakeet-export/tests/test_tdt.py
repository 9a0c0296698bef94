import unittest

import numpy as np

from parakeet_export.tdt import greedy

BLANK = 4          # toy vocabulary: tokens 0..3, blank 4, then durations 0..4


def scores(token: int, duration: int) -> np.ndarray:
    s = np.zeros(5 + 5, np.float32)
    s[token] = 1.0
    s[5 + duration] = 1.0
    return s


class Script:
    """A joint that answers from a table keyed by (frame, tokens emitted so far)."""

    def __init__(self, table, default=(BLANK, 1)):
        self.table, self.default = table, default
        self.steps = []

    def step(self, token, state):
        self.steps.append(token)
        return np.array([len(self.steps)], np.float32), state + 1

    def joint(self, t, decoder_output):
        emitted = int(decoder_output[0]) - 1
        return scores(*self.table.get((t, emitted), self.default))


class GreedyTest(unittest.TestCase):
    def test_tokens_durations_and_prediction_steps(self):
        s = Script({
            (0, 0): (1, 0),        # token at frame 0, stay
            (0, 1): (2, 3),        # second token at frame 0, jump to 3
            (3, 2): (BLANK, 0),    # blank with duration 0 still moves on
            (4, 2): (3, 2),        # token, jump to 6
        })
        out = greedy(7, s.step, s.joint, 0, BLANK, start_token=BLANK)
        self.assertEqual(out.tokens, [1, 2, 3])
        self.assertEqual(out.frames, [0, 0, 4])
        # the prediction network runs on the start token, then once per emitted token, never on blank
        self.assertEqual(s.steps, [BLANK, 1, 2, 3])
        self.assertEqual(out.forced_advances, 0)

    def test_per_frame_cap_ends_a_stuck_frame(self):
        s = Script({}, default=(2, 0))     # always "token 2, stay"
        out = greedy(3, s.step, s.joint, 0, BLANK, start_token=BLANK, max_symbols_per_frame=4)
        self.assertEqual(out.tokens, [2] * 12)
        self.assertEqual(out.frames, [0] * 4 + [1] * 4 + [2] * 4)
        self.assertEqual(out.forced_advances, 3)

    def test_duration_past_the_end_stops(self):
        s = Script({(0, 0): (1, 4)})
        out = greedy(2, s.step, s.joint, 0, BLANK, start_token=BLANK)
        self.assertEqual(out.tokens, [1])

    def test_no_frames_no_tokens(self):
        s = Script({}, default=(1, 1))
        self.assertEqual(greedy(0, s.step, s.joint, 0, BLANK, start_token=BLANK).tokens, [])


if __name__ == "__main__":
    unittest.main()
