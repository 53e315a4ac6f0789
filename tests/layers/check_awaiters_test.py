#!/usr/bin/env python3
"""The awaiter check refuses every form of a temporary built inside a co_await
(one fixture file each, every such await marked "refused" on its line) and
accepts the named forms and calls around them: usage: check_awaiters_test.py"""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_awaiters  # noqa: E402

FIXTURES = os.path.join(HERE, 'awaiters')


def fixtures(kind):
    folder = os.path.join(FIXTURES, kind)
    return [os.path.join(folder, name) for name in sorted(os.listdir(folder))]


def reported_lines(path):
    reports = []
    count, violations = check_awaiters.check([path], report=reports.append)
    assert count == 1 and violations == len(reports)
    return [int(r.split(':', 2)[1]) for r in reports]


def marked_lines(path):
    with open(path) as f:
        return [n for n, line in enumerate(f, 1) if line.rstrip().endswith('// refused')]


class AwaiterCheck(unittest.TestCase):
    def test_each_refused_form_is_reported_at_its_co_await(self):
        for path in fixtures('refused'):
            with self.subTest(os.path.basename(path)):
                marked = marked_lines(path)
                self.assertTrue(marked, 'the fixture marks no line')
                self.assertEqual(reported_lines(path), marked)

    def test_named_awaiters_and_calls_pass(self):
        for path in fixtures('accepted'):
            with self.subTest(os.path.basename(path)):
                self.assertEqual(reported_lines(path), [])

    def test_the_script_fails_on_a_refused_form_and_passes_the_rest(self):
        self.assertEqual(check_awaiters.main(['check', os.path.join(FIXTURES, 'accepted')]), 0)
        self.assertEqual(check_awaiters.main(['check', os.path.join(FIXTURES, 'refused', 'StepOrLambda.cpp')]), 1)


if __name__ == '__main__':
    unittest.main()
