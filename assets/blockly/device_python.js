// The Python that the blocks generate runs on the device's own small Python,
// which lacks parts of desktop Python that the block library's generator
// uses: the numbers module, str.title() and slices with a step. The library's
// code also stops, there and on desktop Python, where a block that means a
// whole number is given the float of a division or of an asked number, and
// where a list of numbers is made one text. The blocks whose code did so get
// generators here that keep what each block means; every other block keeps
// the library's.
//
// The page loads this after the library's Python generator; the tests load it
// in node and install it on the generator themselves:
//   require('.../device_python.js')(pythonGenerator, Order)
(function (root, install) {
  'use strict';
  if (typeof module === 'object' && module.exports)
    module.exports = install;
  else
    install(root.python.pythonGenerator, root.python.Order);
})(this, function (generator, Order) {
  'use strict';

  // A number in the blocks' sense: what "change by", average and median count.
  function isNumber(code) {
    return 'isinstance(' + code + ', (int, float))';
  }

  // A whole number where the block means one (a count, a bound, a position):
  // a division or an asked number gives a float (6 / 2 is 3.0), which the
  // device's Python refuses there ("can't convert float to int"). An integer
  // literal stays as it is; any other value is made a whole number (a
  // fraction cut towards zero).
  function wholeNumber(block, gen, name) {
    var code = gen.valueToCode(block, name, Order.NONE) || '0';
    return /^-?\d+$/.test(code) ? code : 'int(' + code + ')';
  }

  // change [variable] by [delta]: a value that is not a number counts as 0.
  generator.forBlock['math_change'] = function (block, gen) {
    var delta = gen.valueToCode(block, 'DELTA', Order.ADDITIVE) || '0';
    var name = gen.getVariableName(block.getFieldValue('VAR'));
    return name + ' = (' + name + ' if ' + isNumber(name) + ' else 0) + ' + delta + '\n';
  };

  // average and median of the list's numbers (nothing for a list without any).
  var libraryOnList = generator.forBlock['math_on_list'];
  generator.forBlock['math_on_list'] = function (block, gen) {
    var op = block.getFieldValue('OP');
    var list = gen.valueToCode(block, 'LIST', Order.NONE) || '[]';
    var name;
    if (op === 'AVERAGE') {
      name = gen.provideFunction_('math_mean', [
        'def ' + gen.FUNCTION_NAME_PLACEHOLDER_ + '(myList):',
        '  localList = [e for e in myList if ' + isNumber('e') + ']',
        '  if not localList: return',
        '  return float(sum(localList)) / len(localList)'
      ]);
    } else if (op === 'MEDIAN') {
      name = gen.provideFunction_('math_median', [
        'def ' + gen.FUNCTION_NAME_PLACEHOLDER_ + '(myList):',
        '  localList = sorted([e for e in myList if ' + isNumber('e') + '])',
        '  if not localList: return',
        '  if len(localList) % 2 == 0:',
        '    return (localList[len(localList) // 2 - 1] + localList[len(localList) // 2]) / 2.0',
        '  else:',
        '    return localList[(len(localList) - 1) // 2]'
      ]);
    } else {
      return libraryOnList.call(this, block, gen);
    }
    return [name + '(' + list + ')', Order.FUNCTION_CALL];
  };

  // is prime: a text is read as a number first, as in the library's.
  var libraryNumberProperty = generator.forBlock['math_number_property'];
  generator.forBlock['math_number_property'] = function (block, gen) {
    if (block.getFieldValue('PROPERTY') !== 'PRIME')
      return libraryNumberProperty.call(this, block, gen);
    gen.definitions_['import_math'] = 'import math';
    var number = gen.valueToCode(block, 'NUMBER_TO_CHECK', Order.NONE) || '0';
    var name = gen.provideFunction_('math_isPrime', [
      'def ' + gen.FUNCTION_NAME_PLACEHOLDER_ + '(n):',
      '  if not ' + isNumber('n') + ':',
      '    try:',
      '      n = float(n)',
      '    except:',
      '      return False',
      '  if n == 2 or n == 3:',
      '    return True',
      '  # Not negative, 1, a fraction, nor divisible by 2 or 3.',
      '  if n <= 1 or n % 1 != 0 or n % 2 == 0 or n % 3 == 0:',
      '    return False',
      '  # The numbers of the form 6k +/- 1 up to its square root.',
      '  for x in range(6, int(math.sqrt(n)) + 2, 6):',
      '    if n % (x - 1) == 0 or n % (x + 1) == 0:',
      '      return False',
      '  return True'
    ]);
    return [name + '(' + number + ')', Order.FUNCTION_CALL];
  };

  // to Title Case: each word (a run of characters other than white space)
  // starts with a capital, the rest of it in small letters.
  var libraryChangeCase = generator.forBlock['text_changeCase'];
  generator.forBlock['text_changeCase'] = function (block, gen) {
    if (block.getFieldValue('CASE') !== 'TITLECASE')
      return libraryChangeCase.call(this, block, gen);
    var text = gen.valueToCode(block, 'TEXT', Order.NONE) || "''";
    var name = gen.provideFunction_('text_to_title_case', [
      'def ' + gen.FUNCTION_NAME_PLACEHOLDER_ + '(text):',
      '  letters = []',
      '  start = True',
      '  for c in text:',
      '    letters.append(c.upper() if start else c.lower())',
      '    start = c.isspace()',
      "  return ''.join(letters)"
    ]);
    return [name + '(' + text + ')', Order.FUNCTION_CALL];
  };

  // reverse: the characters from the last to the first.
  generator.forBlock['text_reverse'] = function (block, gen) {
    var text = gen.valueToCode(block, 'TEXT', Order.NONE) || "''";
    return ["''.join(reversed(" + text + '))', Order.FUNCTION_CALL];
  };

  // random integer from [a] to [b].
  generator.forBlock['math_random_int'] = function (block, gen) {
    gen.definitions_['import_random'] = 'import random';
    return ['random.randint(' + wholeNumber(block, gen, 'FROM') + ', ' + wholeNumber(block, gen, 'TO') + ')',
            Order.FUNCTION_CALL];
  };

  // create list with [item] repeated [n] times.
  generator.forBlock['lists_repeat'] = function (block, gen) {
    var item = gen.valueToCode(block, 'ITEM', Order.NONE) || 'None';
    return ['[' + item + '] * ' + wholeNumber(block, gen, 'NUM'), Order.MULTIPLICATIVE];
  };

  // make text from [list] with [delimiter]: each item as text, numbers too.
  var librarySplit = generator.forBlock['lists_split'];
  generator.forBlock['lists_split'] = function (block, gen) {
    if (block.getFieldValue('MODE') !== 'JOIN')
      return librarySplit.call(this, block, gen);
    var list = gen.valueToCode(block, 'INPUT', Order.NONE) || '[]';
    var delimiter = gen.valueToCode(block, 'DELIM', Order.MEMBER) || "''";
    return [delimiter + '.join(map(str, ' + list + '))', Order.FUNCTION_CALL];
  };
});
