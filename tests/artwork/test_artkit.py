"""The drawing kit's rules that a regenerated file relies on: the stable form, keys fitted
into their item's span, and the content tables' right answers and sounds."""
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import artkit as ak  # noqa: E402


class StableForm(unittest.TestCase):
    def test_numbers(self):
        cases = [(1.0, "1"), (2.5, "2.5"), (0.1 + 0.2, "0.3"), (12.34567, "12.346"), (-0.0004, "0"),
                 (1e-9, "0"), (-3, "-3"), (True, "true"), (1e6 + 0.5, "1000000.5")]
        for v, text in cases:
            with self.subTest(v=v):
                self.assertEqual(ak.dumps(v), text + "\n")
        with self.assertRaises(ValueError):
            ak.dumps(float("nan"))

    def test_layout_sorts_keys_and_puts_each_path_and_key_on_one_line(self):
        art = {"symbols": {"B": {"frames": 2, "layers": [[{"shape": [ak.rect(0, 0, 1.5, 2, "#FFFFFF")],
                                                           "keys": [{"frame": 2, "x": 1}]}]]},
                           "A": {"frames": 1, "layers": [[ak.inst("B", x=1)]]}},
               "sounds": {"b": "sounds/b.ogg", "a": "sounds/a.ogg"}, "root": "A"}
        text = ak.dumps(art)
        self.assertEqual(text, """{
 "root": "A",
 "sounds": {
  "a": "sounds/a.ogg",
  "b": "sounds/b.ogg"
 },
 "symbols": {
  "A": {
   "frames": 1,
   "layers": [
    [
     {"symbol": "B", "x": 1}
    ]
   ]
  },
  "B": {
   "frames": 2,
   "layers": [
    [
     {
      "keys": [
       {"frame": 2, "x": 1}
      ],
      "shape": [
       {"fill": "#FFFFFF", "rect": [0, 0, 1.5, 2]}
      ]
     }
    ]
   ]
  }
 }
}
""")
        # Reading a file back and writing it again changes nothing.
        self.assertEqual(ak.dumps(json.loads(text)), text)

    def test_path_strings_are_written_one_way(self):
        self.assertEqual(ak.dpath("m 1.00000 2,q 3.0004 4 5 6 z")["d"], "M 1 2 Q 3 4 5 6 Z")
        self.assertEqual(ak.dumps({"d": "M 0.12345 -0.0001 L 1e2 3"}), '{"d": "M 0.123 0 L 100 3"}\n')


class Keys(unittest.TestCase):
    def fitted(self, item, total=20):
        return ak.fit_keys(dict(item), total)

    def test_keys_are_fitted_into_the_span(self):
        cases = [
            ("a key on the first frame becomes the item's values",
             {"frames": [5, 10], "x": 0, "keys": [{"frame": 5, "x": 3}, {"frame": 8, "x": 4}]},
             {"frames": [5, 10], "x": 3, "keys": [{"frame": 8, "x": 4}]}),
            ("keys before the span count as its start, in frame order",
             {"frames": [5, 10], "keys": [{"frame": 3, "y": 2}, {"frame": 1, "y": 1, "x": 7}]},
             {"frames": [5, 10], "x": 7, "y": 2}),
            ("keys past the span are dropped; unsorted keys are sorted",
             {"frames": [1, 10], "keys": [{"frame": 12, "x": 9}, {"frame": 6, "x": 2}, {"frame": 4, "x": 1}]},
             {"frames": [1, 10], "keys": [{"frame": 4, "x": 1}, {"frame": 6, "x": 2}]}),
            ("of two keys on one frame the first counts",
             {"keys": [{"frame": 3, "x": 1}, {"frame": 3, "x": 2}]},
             {"keys": [{"frame": 3, "x": 1}]}),
            ("a merged scale key splits the item's scale",
             {"scale": 2, "keys": [{"frame": 1, "scaleX": 3}]},
             {"scaleX": 3, "scaleY": 2}),
        ]
        for what, item, want in cases:
            with self.subTest(what):
                self.assertEqual(self.fitted(item), want)


class Content(unittest.TestCase):
    CHOICE = {"answer": "dog", "option_sounds": "Q",
              "options": [{"picture": "cow", "says": "Moo!"}, {"picture": "dog", "says": "Woof!"},
                          {"picture": "cat", "effect": "meow"}]}

    def test_the_answer_is_option_one_and_the_sounds_follow_the_frames(self):
        got = [(k, o["picture"], name) for k, o, name in ak.choice(self.CHOICE)]
        self.assertEqual(got, [(1, "dog", "Q1"), (2, "cow", "Q2"), (3, "cat", "Q3")])
        self.assertEqual(ak.sounds(self.CHOICE), [{"sound": "Q1", "says": "Woof!"},
                                                  {"sound": "Q2", "says": "Moo!"},
                                                  {"sound": "Q3", "effect": "meow"}])

    def test_an_answer_that_names_no_option_is_an_error(self):
        for answer in ("horse", "cow"):
            bad = dict(self.CHOICE, answer=answer,
                       options=self.CHOICE["options"] + [{"picture": "cow"}])
            with self.subTest(answer=answer), self.assertRaises(ValueError):
                ak.choice(bad)

    def test_narration_is_timed_from_the_table(self):
        table = {"story": {"sound": "s", "frames": 4234, "scenes": [{"start": 1, "line_at": 0.5, "text": "a"},
                                                                    {"start": 9, "line_at": 3, "text": "b"}]},
                 "leadin": {"sound": "l", "frames": 777, "speak_at": 1.0,
                            "lines": [{"frames": [1, 5], "text": "Hi."}, {"frames": [5, 9], "text": "Look!"}]}}
        self.assertEqual(ak.sounds(table), [
            {"sound": "s", "seconds": 141.1, "lines": [(0.5, "a"), (3, "b")]},
            {"sound": "l", "seconds": 25.9, "lines": [(1.0, "Hi. Look!")]}])

    def test_a_sound_named_twice_is_an_error(self):
        with self.assertRaises(ValueError):
            ak.sounds({"a": {"sound": "x", "says": "1"}, "b": [{"sound": "x", "says": "2"}]})


if __name__ == "__main__":
    unittest.main()
