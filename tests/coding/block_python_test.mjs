// The Python that the block page generates, run by the device's kind of
// Python (MicroPython for WebAssembly, from the lock file) and by desktop
// Python: every block of the page's toolbox, in each of its choices, and
// every input of it that a number can fill, given the float of a division or
// of an asked number, generates code that runs in both and prints what the
// block means. The generator is the block library's with the page's own
// replacements (assets/blockly/device_python.js), as in the page.
//   node --test tests/coding/block_python_test.mjs
// Desktop Python is $BRENLOW_PYTHON3 (the build's), else python3 on the path.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const require = createRequire(join(root, 'package.json'));
const Blockly = require('blockly');
require('blockly/blocks');
const { pythonGenerator, Order } = require('blockly/python');
require(join(root, 'assets', 'blockly', 'device_python.js'))(pythonGenerator, Order);
const { loadMicroPython } = await import(
  join(root, 'node_modules', '@micropython', 'micropython-webassembly-pyscript', 'micropython.mjs'));

// Blocks as the workspace files hold them.
const block = (type, fields = {}, inputs = {}, extraState) => {
  const b = { type, fields };
  if (extraState !== undefined)
    b.extraState = extraState;
  b.inputs = {};
  for (const [name, value] of Object.entries(inputs))
    b.inputs[name] = { block: Array.isArray(value) ? seq(...value) : value };
  return b;
};
// Statements one after the other.
const seq = (...statements) => {
  for (let i = statements.length - 1; i > 0; --i)
    statements[i - 1] = { ...statements[i - 1], next: { block: statements[i] } };
  return statements[0];
};
const num = (n) => block('math_number', { NUM: n });
const txt = (t) => block('text', { TEXT: t });
const bool = (b) => block('logic_boolean', { BOOL: b ? 'TRUE' : 'FALSE' });
const get = (name) => block('variables_get', { VAR: { id: name } });
const set = (name, value) => block('variables_set', { VAR: { id: name } }, { VALUE: value });
const print = (value) => block('text_print', {}, { TEXT: value });
const list = (...items) =>
  block('lists_create_with', {}, Object.fromEntries(items.map((item, i) => ['ADD' + i, item])), { itemCount: items.length });
const join3 = (a, b, c) => block('text_join', {}, { ADD0: a, ADD1: b, ADD2: c }, { itemCount: 3 });
const compare = (a, op, b) => block('logic_compare', { OP: op }, { A: a, B: b });
const op1 = (type, field, value, input, operand) => block(type, { [field]: value }, { [input]: operand });
const round = (value) => op1('math_round', 'OP', 'ROUND', 'NUM', value);
// The numbers that are floats even when whole: a division, and a number asked
// at the terminal (a case's `typed` line).
const div = (a, b) => block('math_arithmetic', { OP: 'DIVIDE' }, { A: num(a), B: num(b) });
const asked = () => block('text_prompt_ext', { TYPE: 'NUMBER' }, { TEXT: txt('') }, '<mutation type="NUMBER"></mutation>');
const isFloatFeed = (b) => (b.type === 'math_arithmetic' && b.getFieldValue('OP') === 'DIVIDE') ||
  (b.type === 'text_prompt_ext' && b.getFieldValue('TYPE') === 'NUMBER');

// Each case: its statements (after those of `before`; `top` holds blocks
// beside them, such as functions), the lines typed at the terminal, and the
// lines it prints (null: any line; `check` looks at those).
const cases = [
  // Logic
  { name: 'if, else if, else', blocks: [block('controls_if', {}, {
      IF0: bool(false), DO0: print(txt('a')), IF1: bool(true), DO1: print(txt('b')), ELSE: print(txt('c')) },
    { elseIfCount: 1, hasElse: true })], prints: ['b'] },
  { name: 'comparisons', blocks: ['EQ', 'NEQ', 'LT', 'LTE', 'GT', 'GTE'].map((op) => print(compare(num(1), op, num(2)))),
    prints: ['False', 'True', 'True', 'True', 'False', 'False'] },
  { name: 'and, or, not, true, false, null, ternary', blocks: [
      print(block('logic_operation', { OP: 'AND' }, { A: bool(true), B: bool(false) })),
      print(block('logic_operation', { OP: 'OR' }, { A: bool(true), B: bool(false) })),
      print(block('logic_negate', {}, { BOOL: bool(true) })),
      print(block('logic_null')),
      print(block('logic_ternary', {}, { IF: bool(true), THEN: txt('yes'), ELSE: txt('no') }))],
    prints: ['False', 'True', 'False', 'None', 'yes'] },
  // Loops
  { name: 'repeat', blocks: [block('controls_repeat_ext', {}, { TIMES: num(2), DO: print(txt('x')) })],
    prints: ['x', 'x'] },
  { name: 'repeat while, repeat until', blocks: [
      set('i', num(0)),
      block('controls_whileUntil', { MODE: 'WHILE' }, { BOOL: compare(get('i'), 'LT', num(2)),
        DO: block('math_change', { VAR: { id: 'i' } }, { DELTA: num(1) }) }),
      print(get('i')),
      block('controls_whileUntil', { MODE: 'UNTIL' }, { BOOL: compare(get('i'), 'GTE', num(4)),
        DO: block('math_change', { VAR: { id: 'i' } }, { DELTA: num(1) }) }),
      print(get('i'))],
    prints: ['2', '4'] },
  { name: 'count with: up, down, by a variable, by a fraction', blocks: [
      block('controls_for', { VAR: { id: 'i' } }, { FROM: num(1), TO: num(2), BY: num(1), DO: print(get('i')) }),
      block('controls_for', { VAR: { id: 'i' } }, { FROM: num(2), TO: num(1), BY: num(1), DO: print(get('i')) }),
      set('step', num(2)),
      block('controls_for', { VAR: { id: 'i' } }, { FROM: num(1), TO: num(5), BY: get('step'), DO: print(get('i')) }),
      block('controls_for', { VAR: { id: 'i' } }, { FROM: num(1), TO: num(0), BY: num(0.5), DO: print(get('i')) })],
    prints: ['1', '2', '2', '1', '1', '3', '5', '1', '0.5', '0.0'] },
  { name: 'for each, break, continue', blocks: [
      block('controls_forEach', { VAR: { id: 'x' } }, { LIST: list(num(1), num(2), num(3), num(4)), DO: [
        block('controls_if', {}, { IF0: compare(get('x'), 'EQ', num(2)),
          DO0: block('controls_flow_statements', { FLOW: 'CONTINUE' }) }),
        block('controls_if', {}, { IF0: compare(get('x'), 'EQ', num(4)),
          DO0: block('controls_flow_statements', { FLOW: 'BREAK' }) }),
        print(get('x'))] })],
    prints: ['1', '3'] },
  // Math
  { name: 'arithmetic', blocks: ['ADD', 'MINUS', 'MULTIPLY', 'DIVIDE', 'POWER'].map((op) =>
      print(block('math_arithmetic', { OP: op }, { A: num(6), B: num(2) }))),
    prints: ['8', '4', '12', '3.0', '36'] },
  { name: 'single', blocks: [['ROOT', 9], ['ABS', -2], ['NEG', 2], ['LN', 1], ['LOG10', 100], ['EXP', 0], ['POW10', 2]]
      .map(([op, n]) => print(op1('math_single', 'OP', op, 'NUM', num(n)))),
    prints: ['3.0', '2.0', '-2', '0.0', '2.0', '1.0', '100.0'] },
  { name: 'trigonometry in degrees', blocks: [['SIN', 90], ['COS', 0], ['TAN', 45], ['ASIN', 1], ['ACOS', 1], ['ATAN', 1]]
      .map(([op, n]) => print(round(op1('math_trig', 'OP', op, 'NUM', num(n))))).concat([
      print(block('math_atan2', {}, { X: num(1), Y: num(1) }))]),
    prints: ['1', '1', '1', '90', '0', '45', '45.0'] },
  { name: 'constants', blocks: ['PI', 'E', 'GOLDEN_RATIO', 'SQRT2', 'SQRT1_2'].map((c) =>
      print(round(block('math_arithmetic', { OP: 'MULTIPLY' }, {
        A: block('math_constant', { CONSTANT: c }), B: num(1000) })))).concat([
      print(block('math_constant', { CONSTANT: 'INFINITY' }))]),
    prints: ['3142', '2718', '1618', '1414', '707', 'inf'] },
  { name: 'number properties', blocks: [
      ['EVEN', num(4)], ['ODD', num(4)], ['PRIME', num(7)], ['PRIME', num(9)], ['PRIME', get('t')], ['PRIME', get('a')],
      ['WHOLE', num(2.5)], ['POSITIVE', num(-1)], ['NEGATIVE', num(-1)]]
      .map(([property, n]) => print(op1('math_number_property', 'PROPERTY', property, 'NUMBER_TO_CHECK', n))).concat([
      print(block('math_number_property', { PROPERTY: 'DIVISIBLE_BY' }, { NUMBER_TO_CHECK: num(9), DIVISOR: num(3) },
        '<mutation divisor_input="true"></mutation>'))]),
    before: [set('t', txt('13')), set('a', txt('a'))],
    prints: ['True', 'False', 'True', 'False', 'True', 'False', 'False', 'False', 'True', 'True'] },
  { name: 'round, round up, round down', blocks: [['ROUND', 2.4], ['ROUNDUP', 2.1], ['ROUNDDOWN', 2.9]]
      .map(([op, n]) => print(op1('math_round', 'OP', op, 'NUM', num(n)))),
    prints: ['2', '3', '2'] },
  { name: 'of a list, over its numbers', blocks: [
      set('L', list(num(5), txt('x'), num(1), num(3), num(2))),
      ...['SUM', 'MIN', 'MAX'].map((op) =>
        print(op1('math_on_list', 'OP', op, 'LIST', list(num(4), num(1), num(5))))),
      ...['AVERAGE', 'MEDIAN'].map((op) => print(op1('math_on_list', 'OP', op, 'LIST', get('L')))),
      print(op1('math_on_list', 'OP', 'MEDIAN', 'LIST', list(num(4), num(1), num(3)))),
      print(op1('math_on_list', 'OP', 'AVERAGE', 'LIST', list(txt('a')))),
      print(op1('math_on_list', 'OP', 'MODE', 'LIST', list(num(1), num(2), num(2)))),
      print(op1('math_on_list', 'OP', 'STD_DEV', 'LIST', list(...[2, 4, 4, 4, 5, 5, 7, 9].map(num)))),
      print(op1('math_on_list', 'OP', 'RANDOM', 'LIST', list(num(7))))],
    prints: ['10', '1', '5', '2.75', '2.5', '3', 'None', '[2]', '2.0', '7'] },
  { name: 'remainder, constrain, random', blocks: [
      print(block('math_modulo', {}, { DIVIDEND: num(7), DIVISOR: num(3) })),
      print(block('math_constrain', {}, { VALUE: num(150), LOW: num(0), HIGH: num(100) })),
      print(block('math_random_int', {}, { FROM: num(5), TO: num(5) })),
      print(compare(block('math_random_float'), 'LT', num(1)))],
    prints: ['1', '100', '5', 'True'] },
  // Variables
  { name: 'change by counts from nothing, and a text counts as 0', blocks: [
      block('controls_repeat_ext', {}, { TIMES: num(3),
        DO: block('math_change', { VAR: { id: 'count' } }, { DELTA: num(1) }) }),
      print(get('count')),
      set('word', txt('a')),
      block('math_change', { VAR: { id: 'word' } }, { DELTA: num(2) }),
      print(get('word'))],
    prints: ['3', '2'] },
  // Text
  { name: 'join, append, length, is empty', blocks: [
      print(block('text_join', {}, {}, { itemCount: 0 })),
      print(block('text_join', {}, { ADD0: num(1) }, { itemCount: 1 })),
      print(block('text_join', {}, { ADD0: txt('a'), ADD1: num(1) }, { itemCount: 2 })),
      print(join3(txt('a'), num(1), txt('b'))),
      set('s', txt('a')),
      block('text_append', { VAR: { id: 's' } }, { TEXT: txt('b') }),
      print(get('s')),
      print(block('text_length', {}, { VALUE: txt('abc') })),
      print(block('text_isEmpty', {}, { VALUE: txt('') }))],
    prints: ['', '1', 'a1', 'a1b', 'ab', '3', 'True'] },
  { name: 'find, letter', blocks: [
      ...['FIRST', 'LAST'].map((end) =>
        print(block('text_indexOf', { END: end }, { VALUE: txt('abcb'), FIND: txt('b') }))),
      ...[['FROM_START', 2], ['FROM_END', 1], ['FIRST'], ['LAST'], ['RANDOM']].map(([where, at]) =>
        print(block('text_charAt', { WHERE: where }, at ? { VALUE: txt(where === 'RANDOM' ? 'zz' : 'abc'), AT: num(at) }
          : { VALUE: txt(where === 'RANDOM' ? 'zz' : 'abc') },
        `<mutation at="${at !== undefined}"></mutation>`)))],
    prints: ['2', '4', 'b', 'c', 'a', 'c', 'z'] },
  { name: 'substring', blocks: [
      [['FROM_START', 2], ['FROM_START', 4]], [['FROM_END', 3], ['FROM_END', 2]], [['FIRST'], ['LAST']],
      [['FROM_START', 1], ['FROM_END', get('k')]]].map(([[where1, at1], [where2, at2]]) => {
      const inputs = { STRING: txt('abcdef') };
      if (at1 !== undefined)
        inputs.AT1 = num(at1);
      if (at2 !== undefined)
        inputs.AT2 = typeof at2 === 'number' ? num(at2) : at2;
      return print(block('text_getSubstring', { WHERE1: where1, WHERE2: where2 }, inputs,
        `<mutation at1="${at1 !== undefined}" at2="${at2 !== undefined}"></mutation>`));
    }),
    before: [set('k', num(1))],
    prints: ['bcd', 'de', 'abcdef', 'abcdef'] },
  { name: 'case, trim', blocks: [
      ...[['UPPERCASE', 'abc'], ['LOWERCASE', 'ABC'], ['TITLECASE', "hello wORLD it's  me-too"]].map(([c, t]) =>
        print(op1('text_changeCase', 'CASE', c, 'TEXT', txt(t)))),
      ...['BOTH', 'LEFT', 'RIGHT'].map((mode) =>
        print(join3(txt('['), op1('text_trim', 'MODE', mode, 'TEXT', txt('  a  ')), txt(']'))))],
    prints: ['ABC', 'abc', "Hello World It's  Me-too", '[a]', '[a  ]', '[  a]'] },
  { name: 'count, replace, reverse', blocks: [
      print(block('text_count', {}, { SUB: txt('a'), TEXT: txt('banana') })),
      print(block('text_replace', {}, { FROM: txt('a'), TO: txt('o'), TEXT: txt('banana') })),
      print(block('text_reverse', {}, { TEXT: txt('hello') }))],
    prints: ['3', 'bonono', 'olleh'] },
  { name: 'prompt for text and number', typed: ['abc', '7'], blocks: [
      print(block('text_prompt_ext', { TYPE: 'TEXT' }, { TEXT: txt('t?') })),
      print(block('text_prompt_ext', { TYPE: 'NUMBER' }, { TEXT: txt('n?') }))],
    prints: ['t?abc', 'n?7.0'] },
  // Lists
  { name: 'create, repeat, length, is empty, reverse', blocks: [
      print(block('lists_create_empty')),
      print(list(num(1), txt('a'))),
      print(block('lists_repeat', {}, { ITEM: txt('x'), NUM: num(2) })),
      print(block('lists_length', {}, { VALUE: list(num(1), num(2)) })),
      print(block('lists_isEmpty', {}, { VALUE: block('lists_create_empty') })),
      print(block('lists_reverse', {}, { LIST: list(num(1), num(2), num(3)) }))],
    prints: ['[]', "[1, 'a']", "['x', 'x']", '2', 'True', '[3, 2, 1]'] },
  { name: 'find in a list', blocks: ['FIRST', 'LAST'].map((end) =>
      print(block('lists_indexOf', { END: end }, { VALUE: list(num(1), num(2), num(1)), FIND: num(1) }))),
    prints: ['1', '3'] },
  ...['GET', 'GET_REMOVE', 'REMOVE'].map((mode) => ({
    name: 'in list ' + mode.toLowerCase(),
    before: [set('L', list(...'abcdef'.split('').map(txt)))],
    blocks: [['FROM_START', 2], ['FROM_END', 1], ['FIRST'], ['LAST'], ['RANDOM']]
      .map(([where, at]) => {
        const inputs = { VALUE: get('L') };
        if (at !== undefined)
          inputs.AT = num(at);
        const statement = mode === 'REMOVE';
        const b = block('lists_getIndex', { MODE: mode, WHERE: where }, inputs,
          { isStatement: statement, addAt: at !== undefined });
        return statement ? b : print(mode === 'GET' && where === 'RANDOM' ? compare(b, 'NEQ', txt('')) : b);
      }).concat([print(get('L'))]),
    prints: {
      GET: ['b', 'f', 'a', 'f', 'True', "['a', 'b', 'c', 'd', 'e', 'f']"],
      GET_REMOVE: ['b', 'f', 'a', 'e', null, null],
      REMOVE: [null],
    }[mode],
    // What a random removal left: one of two.
    check: mode === 'GET' ? undefined : (lines) => {
      const left = lines[lines.length - 1];
      assert.ok(left === "['c']" || left === "['d']", left);
    },
  })),
  { name: 'in list set, insert', before: [set('L', list(num(1), num(2), num(3)))],
    blocks: ['SET', 'INSERT'].flatMap((mode) => [['FROM_START', 2], ['FROM_END', 1], ['FIRST'], ['LAST'], ['RANDOM']]
      .map(([where, at]) => {
        const inputs = { LIST: get('L'), TO: num(mode === 'SET' ? 0 : 9) };
        if (at !== undefined)
          inputs.AT = num(at);
        return block('lists_setIndex', { MODE: mode, WHERE: where }, inputs,
          `<mutation at="${at !== undefined}"></mutation>`);
      })).concat([
      print(block('lists_length', {}, { VALUE: get('L') })),
      print(op1('math_on_list', 'OP', 'SUM', 'LIST', get('L')))]),
    prints: ['8', '45'] },
  { name: 'sublist', before: [set('L', list(...[1, 2, 3, 4, 5, 6].map(num)))],
    blocks: [[['FROM_START', 2], ['FROM_START', 4]], [['FROM_END', 3], ['FROM_END', 2]], [['FIRST'], ['LAST']]]
      .map(([[where1, at1], [where2, at2]]) => {
        const inputs = { LIST: get('L') };
        if (at1 !== undefined)
          inputs.AT1 = num(at1);
        if (at2 !== undefined)
          inputs.AT2 = num(at2);
        return print(block('lists_getSublist', { WHERE1: where1, WHERE2: where2 }, inputs,
          `<mutation at1="${at1 !== undefined}" at2="${at2 !== undefined}"></mutation>`));
      }),
    prints: ['[2, 3, 4]', '[4, 5]', '[1, 2, 3, 4, 5, 6]'] },
  { name: 'split, join, sort', blocks: [
      print(block('lists_split', { MODE: 'SPLIT' }, { INPUT: txt('a,b'), DELIM: txt(',') })),
      print(block('lists_split', { MODE: 'JOIN' }, { INPUT: list(txt('a'), txt('b')), DELIM: txt('-') })),
      print(block('lists_sort', { TYPE: 'NUMERIC', DIRECTION: '1' }, { LIST: list(num(10), num(9), num(100)) })),
      print(block('lists_sort', { TYPE: 'TEXT', DIRECTION: '-1' }, { LIST: list(txt('a'), txt('c'), txt('b')) })),
      print(block('lists_sort', { TYPE: 'IGNORE_CASE', DIRECTION: '1' }, { LIST: list(txt('b'), txt('A'), txt('c')) }))],
    prints: ["['a', 'b']", 'a-b', '[9, 10, 100]', "['c', 'b', 'a']", "['A', 'b', 'c']"] },
  // Functions
  { name: 'functions with and without a result, and early returns', blocks: [
      block('procedures_callnoreturn', {}, { ARG0: txt('hi') }, { name: 'say', params: ['what'] }),
      block('procedures_callnoreturn', {}, { ARG0: txt('') }, { name: 'say', params: ['what'] }),
      print(block('procedures_callreturn', {}, { ARG0: num(3) }, { name: 'twice', params: ['n'] })),
      print(block('procedures_callreturn', {}, { ARG0: num(-1) }, { name: 'twice', params: ['n'] }))],
    top: [
      block('procedures_defnoreturn', { NAME: 'say' }, { STACK: [
        block('procedures_ifreturn', {}, { CONDITION: block('text_isEmpty', {}, { VALUE: get('what') }) },
          '<mutation value="0"></mutation>'),
        print(get('what'))] }, { params: [{ name: 'what', id: 'what' }] }),
      block('procedures_defreturn', { NAME: 'twice' }, {
        STACK: block('procedures_ifreturn', {}, { CONDITION: compare(get('n'), 'LT', num(0)), VALUE: num(0) },
          '<mutation value="1"></mutation>'),
        RETURN: block('math_arithmetic', { OP: 'MULTIPLY' }, { A: get('n'), B: num(2) }) },
        { params: [{ name: 'n', id: 'n' }] })],
    prints: ['hi', '6', '0'] },
  // Numbers from a division or an asked number, in every input that takes a
  // number: a whole one works as that number where the block means one.
  { name: 'a float where a whole number is meant: random integer, repeat, list of n items', typed: ['3', '2'],
    blocks: [
      print(block('math_random_int', {}, { FROM: div(6, 2), TO: asked() })),
      block('controls_repeat_ext', {}, { TIMES: div(4, 2), DO: print(txt('x')) }),
      block('controls_repeat_ext', {}, { TIMES: asked(), DO: print(txt('y')) }),
      print(block('lists_repeat', {}, { ITEM: div(1, 2), NUM: div(6, 2) })),
      print(block('lists_repeat', {}, { ITEM: txt('z'), NUM: div(5, 2) }))],
    prints: ['3', 'x', 'x', 'y', 'y', '[0.5, 0.5, 0.5]', "['z', 'z']"] },
  { name: 'a float as a position in a text', blocks: [
      ...['FROM_START', 'FROM_END'].map((where) =>
        print(block('text_charAt', { WHERE: where }, { VALUE: txt('abc'), AT: div(4, 2) }, '<mutation at="true"></mutation>'))),
      ...[['FROM_START', 4, 'FROM_START', 8], ['FROM_END', 6, 'FROM_END', 4]].map(([where1, at1, where2, at2]) =>
        print(block('text_getSubstring', { WHERE1: where1, WHERE2: where2 },
          { STRING: txt('abcdef'), AT1: div(at1, 2), AT2: div(at2, 2) }, '<mutation at1="true" at2="true"></mutation>')))],
    prints: ['b', 'b', 'bcd', 'de'] },
  { name: 'a float as a position in a list', before: [set('L', list(...'abcdef'.split('').map(txt)))],
    blocks: [
      ...['GET', 'GET_REMOVE', 'REMOVE'].flatMap((mode) => ['FROM_START', 'FROM_END'].map((where) => {
        const b = block('lists_getIndex', { MODE: mode, WHERE: where }, { VALUE: get('L'), AT: div(2, 2) },
          { isStatement: mode === 'REMOVE', addAt: true });
        return mode === 'REMOVE' ? b : print(b);
      })),
      print(get('L')),
      ...['SET', 'INSERT'].flatMap((mode) => ['FROM_START', 'FROM_END'].map((where) =>
        block('lists_setIndex', { MODE: mode, WHERE: where }, { LIST: get('L'), AT: div(2, 2), TO: div(mode === 'SET' ? 0 : 2, 2) },
          '<mutation at="true"></mutation>'))),
      print(get('L')),
      ...[['FROM_START', 2, 'FROM_START', 4], ['FROM_END', 4, 'FROM_END', 2]].map(([where1, at1, where2, at2]) =>
        print(block('lists_getSublist', { WHERE1: where1, WHERE2: where2 },
          { LIST: list(...[1, 2, 3, 4, 5].map(num)), AT1: div(at1, 2), AT2: div(at2, 2) },
          '<mutation at1="true" at2="true"></mutation>')))],
    prints: ['a', 'f', 'a', 'f', "['c', 'd']", '[1.0, 0.0, 1.0, 0.0]', '[1, 2]', '[4, 5]'] },
  { name: 'a float counted, compared, chosen, worked out', typed: ['3', '2'], blocks: [
      block('controls_for', { VAR: { id: 'i' } }, { FROM: div(2, 2), TO: div(6, 2), BY: div(4, 2), DO: print(get('i')) }),
      print(compare(div(6, 2), 'EQ', asked())),
      print(block('logic_ternary', {}, { IF: bool(false), THEN: div(1, 2), ELSE: div(1, 4) })),
      print(block('math_arithmetic', { OP: 'ADD' }, { A: div(1, 2), B: asked() })),
      print(op1('math_single', 'OP', 'ROOT', 'NUM', div(18, 2))),
      print(round(op1('math_trig', 'OP', 'SIN', 'NUM', div(180, 2)))),
      print(op1('math_round', 'OP', 'ROUND', 'NUM', div(7, 2))),
      print(block('math_modulo', {}, { DIVIDEND: div(14, 2), DIVISOR: div(6, 2) })),
      print(block('math_constrain', {}, { VALUE: div(15, 2), LOW: div(2, 2), HIGH: div(10, 2) })),
      print(block('math_atan2', {}, { X: div(2, 2), Y: div(2, 2) }))],
    prints: ['1.0', '3.0', 'True', '0.25', '2.5', '3.0', '1', '4', '1.0', '5.0', '45.0'] },
  { name: 'a float tested for even, prime, whole and divisible', blocks: [
      ...[['EVEN', 8], ['ODD', 6], ['PRIME', 14], ['WHOLE', 6], ['POSITIVE', 2], ['NEGATIVE', -2]].map(([property, n]) =>
        print(op1('math_number_property', 'PROPERTY', property, 'NUMBER_TO_CHECK', div(n, 2)))),
      print(block('math_number_property', { PROPERTY: 'DIVISIBLE_BY' }, { NUMBER_TO_CHECK: div(18, 2), DIVISOR: div(6, 2) },
        '<mutation divisor_input="true"></mutation>'))],
    prints: ['True', 'True', 'True', 'True', 'True', 'True', 'True'] },
  { name: 'a float as text, in a list, in a variable, in a function', typed: ['3', '3'], blocks: [
      print(block('text_join', {}, { ADD0: div(6, 2), ADD1: txt('x') }, { itemCount: 2 })),
      set('s', txt('a')),
      block('text_append', { VAR: { id: 's' } }, { TEXT: div(6, 2) }),
      print(get('s')),
      print(div(6, 2)),
      print(block('text_prompt_ext', { TYPE: 'TEXT' }, { TEXT: div(6, 2) })),
      print(block('lists_split', { MODE: 'JOIN' }, { INPUT: list(num(1), div(6, 2), txt('a')), DELIM: txt(',') })),
      print(block('lists_indexOf', { END: 'FIRST' }, { VALUE: list(num(1), num(2), num(3)), FIND: div(6, 2) })),
      set('x', div(6, 2)),
      block('math_change', { VAR: { id: 'x' } }, { DELTA: div(1, 2) }),
      print(get('x')),
      block('procedures_callnoreturn', {}, { ARG0: div(6, 2) }, { name: 'say', params: ['what'] }),
      print(block('procedures_callreturn', {}, { ARG0: asked() }, { name: 'half', params: ['n'] }))],
    top: [
      block('procedures_defnoreturn', { NAME: 'say' }, { STACK: print(get('what')) },
        { params: [{ name: 'what', id: 'what' }] }),
      block('procedures_defreturn', { NAME: 'half' }, {
        STACK: block('procedures_ifreturn', {}, { CONDITION: compare(get('n'), 'EQ', num(0)), VALUE: div(0, 2) },
          '<mutation value="1"></mutation>'),
        RETURN: block('math_arithmetic', { OP: 'DIVIDE' }, { A: get('n'), B: num(2) }) },
        { params: [{ name: 'n', id: 'n' }] })],
    prints: ['3.0x', 'a3.0', '3.0', '3.03', '1,3.0,a', '3', '3.5', '3.0', '1.5'] },
];

// The variables that a case's blocks name.
function variablesOf(value, found = new Set()) {
  if (Array.isArray(value)) {
    value.forEach((v) => variablesOf(v, found));
  } else if (value && typeof value === 'object') {
    if (value.fields && value.fields.VAR && value.fields.VAR.id)
      found.add(value.fields.VAR.id);
    if (value.extraState && Array.isArray(value.extraState.params))
      value.extraState.params.forEach((p) => p && p.id && found.add(p.id));
    Object.values(value).forEach((v) => variablesOf(v, found));
  }
  return found;
}

function workspaceOf(c) {
  const main = seq(...(c.before || []), ...c.blocks);
  const blocks = [...(c.top || []), main];
  const json = {
    blocks: { languageVersion: 0, blocks },
    variables: [...variablesOf(blocks)].map((name) => ({ name, id: name })),
  };
  const workspace = new Blockly.Workspace();
  Blockly.serialization.workspaces.load(json, workspace);
  return workspace;
}

// The lines typed at the terminal come from a stand-in for input() (the
// WebAssembly build's own reads the host's standard input).
function withTyped(program, typed) {
  if (!typed.length)
    return program;
  return `_typed = ${JSON.stringify(typed)}
def input(prompt=''):
  print(prompt, end='')
  return _typed.pop(0)
` + program;
}

// Each runs a program and gives the lines it printed, or throws the Python error.
async function runMicroPython(program, typed = []) {
  let printed = '';
  const python = await loadMicroPython({
    stdout: (line) => { printed += line + '\n'; },
    stderr: (line) => { printed += line + '\n'; },
  });
  try {
    python.runPython(withTyped(program, typed));
  } catch (error) {
    throw new Error(`${String(error).trim()}\nprinted:\n${printed}`);
  }
  return printed.replace(/\n$/, '').split('\n');
}

// Desktop Python as strict as its newer versions: a float where a whole number
// is meant is an error there (and only a warning before 3.12).
const desktopPython = process.env.BRENLOW_PYTHON3 || 'python3';
async function runDesktopPython(program, typed = []) {
  const result = spawnSync(desktopPython, ['-I', '-W', 'error', '-'], {
    input: withTyped(program, typed),
    encoding: 'utf8',
    env: { PYTHONIOENCODING: 'utf-8' },
  });
  if (result.error)
    throw new Error(`${desktopPython} did not run: ${result.error.message}`);
  if (result.status !== 0)
    throw new Error(`${result.stderr.trim()}\nprinted:\n${result.stdout}`);
  return result.stdout.replace(/\n$/, '').split('\n');
}

const pythons = [['MicroPython', runMicroPython], ['desktop Python', runDesktopPython]];

// The toolbox's blocks, from the page's own list, and the blocks of the
// Variables and Functions categories that the library fills in.
function toolboxBlocks() {
  const page = readFileSync(join(root, 'assets', 'blockly', 'page.js'), 'utf8');
  const box = page.slice(page.indexOf('function toolbox()'));
  const types = new Set();
  for (const m of box.matchAll(/category\(translate\("[^"]+"\), '\d+', \[([^\]]*)\]\)/g))
    for (const t of m[1].matchAll(/'(\w+)'/g))
      types.add(t[1]);
  assert.ok(types.size > 50, 'the toolbox was not found in page.js');
  assert.match(box, /custom: 'VARIABLE'/);
  assert.match(box, /custom: 'PROCEDURE'/);
  for (const t of ['variables_get', 'variables_set', 'math_change', 'procedures_defnoreturn', 'procedures_defreturn',
                   'procedures_ifreturn', 'procedures_callnoreturn', 'procedures_callreturn'])
    types.add(t);
  return types;
}

// "type FIELD=value" for every choice of every drop-down that shapes the code.
function choicesOf(type) {
  const workspace = new Blockly.Workspace();
  const b = workspace.newBlock(type);
  const choices = [];
  for (const input of b.inputList)
    for (const field of input.fieldRow)
      if (field instanceof Blockly.FieldDropdown && !(field instanceof Blockly.FieldVariable))
        for (const [, value] of field.getOptions(false))
          choices.push(`${type} ${field.name}=${value}`);
  workspace.dispose();
  return choices.length ? choices : [type];
}

test('every block and choice of the toolbox has a case', () => {
  const covered = new Set();
  for (const c of cases)
    for (const b of workspaceOf(c).getAllBlocks(false)) {
      covered.add(b.type);
      for (const input of b.inputList)
        for (const field of input.fieldRow)
          if (field.name && field instanceof Blockly.FieldDropdown)
            covered.add(`${b.type} ${field.name}=${field.getValue()}`);
    }
  const missing = [...toolboxBlocks()].flatMap(choicesOf).filter((choice) => !covered.has(choice));
  assert.deepEqual(missing, []);
});

// "type INPUT", one for all the items of a list or a join and all the
// arguments of a call.
const inputKey = (type, input) => `${type} ${input.name.replace(/^(ADD|ARG)\d+$/, '$1')}`;

// Every input of the toolbox's blocks that takes a number (the inputs that a
// choice adds, such as a position, included).
function numberInputs() {
  const inputs = new Set();
  const workspace = new Blockly.Workspace();
  for (const choice of [...toolboxBlocks()].flatMap(choicesOf)) {
    const [type, setting] = choice.split(' ');
    const b = workspace.newBlock(type);
    if (setting) {
      const [field, value] = setting.split('=');
      b.setFieldValue(value, field);
    }
    for (const input of b.inputList) {
      if (input.type !== Blockly.inputs.inputTypes.VALUE)
        continue;
      const check = input.connection.getCheck();
      if (check === null || check.includes('Number'))
        inputs.add(inputKey(type, input));
    }
  }
  workspace.dispose();
  return inputs;
}

test('every input that takes a number is given a float in a case', () => {
  const fed = new Set();
  for (const c of cases)
    for (const b of workspaceOf(c).getAllBlocks(false))
      for (const input of b.inputList) {
        const target = input.connection && input.connection.targetBlock();
        if (target && isFloatFeed(target))
          fed.add(inputKey(b.type, input));
      }
  const missing = [...numberInputs()].filter((input) => !fed.has(input));
  assert.ok(numberInputs().has('lists_getIndex AT'), 'the inputs that a choice adds were not found');
  assert.deepEqual(missing, []);
});

for (const c of cases) {
  test(c.name, async () => {
    const program = pythonGenerator.workspaceToCode(workspaceOf(c));
    for (const [python, run] of pythons) {
      let lines;
      try {
        lines = await run(program, c.typed);
      } catch (error) {
        assert.fail(`${python}: ${error.message}\nprogram:\n${program}`);
      }
      const expected = c.prints;
      assert.equal(lines.length, expected.length, `${python} printed:\n${lines.join('\n')}\nprogram:\n${program}`);
      lines.forEach((line, i) => {
        if (expected[i] !== null)
          assert.equal(line, expected[i], `${python}, line ${i + 1}; program:\n${program}`);
      });
      if (c.check)
        c.check(lines);
    }
  });
}
