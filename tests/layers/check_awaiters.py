#!/usr/bin/env python3
"""Fails on a co_await whose awaited expression builds a temporary object in
place: GCC 12, the compiler of the project's platform, releases the members of
such a temporary twice, so a shared state it holds is freed while a callback
still uses it. Reproduced with

    co_await Type{...};   co_await Type(...);      the awaiter itself
    co_await f(Args{p});  co_await f({p});         an aggregate as an argument
    co_await f([p] {...});                         a lambda (it captures) as an argument

also when the expression runs over several lines, and through the STEP_OR
macro of the coding walks, whose first argument is awaited. The awaiter is a
named local or a function's result (a task) held by the coroutine library; an
argument is a named local, a member, a function's result or a literal. So the
awaited expression may hold no brace at all, and no type name (upper case
first) followed by its parentheses, except the literal macros below, whose
object holds no memory of its own.

Comments and the contents of string and character literals are no code.

usage: check_awaiters.py DIR_OR_FILE...
"""
import os
import re
import sys

SUFFIXES = ('.h', '.hpp', '.cpp', '.cc')

# Type-like names that build nothing that is released: literals and views.
LITERAL_MACROS = {'QStringLiteral', 'QByteArrayLiteral', 'QLatin1String', 'QLatin1StringView', 'QLatin1Char',
                  'QChar', 'QStringView', 'QByteArrayView'}

# A type's name as the last part of a qualified name, then its template
# arguments if any, then its parentheses or braces.
IN_PLACE = re.compile(r'(?<![\w.>])((?:\w+\s*::\s*)*)([A-Z]\w*)\s*(<[^(){};]*>)?\s*[({]')
# A word that awaits: the keyword, or the macro whose first argument is awaited.
AWAIT = re.compile(r'\bco_await\b|\bSTEP_OR\s*\(')
PP_NUMBER = re.compile(r"\.?\d(?:[eEpP][+-]|[\w.']|)*")


def code_only(text):
    """The text with comments and the contents of literals blanked out (every
    line break kept, so that positions keep their line numbers)."""
    out = []
    i, n = 0, len(text)

    def blank(s):
        return re.sub(r'[^\n]', ' ', s)

    while i < n:
        c = text[i]
        if text.startswith('//', i):
            end = text.find('\n', i)
            end = n if end < 0 else end
            out.append(blank(text[i:end]))
            i = end
        elif text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            out.append(blank(text[i:end]))
            i = end
        elif c.isdigit() and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            m = PP_NUMBER.match(text, i)
            out.append(m.group(0))
            i = m.end()
        elif c == 'R' and text.startswith('"', i + 1) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')
                                                           or text[i - 1] in 'uUL8'):
            m = re.match(r'R"([^(\s]{0,16})\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            close = ')' + m.group(1) + '"'
            end = text.find(close, i + m.end())
            end = n if end < 0 else end + len(close)
            out.append('R""' + blank(text[i + 3:end]))
            i = end
        elif c in '"\'':
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            end = min(j + 1, n)
            out.append(c + blank(text[i + 1:end - 1]) + c)
            i = end
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def awaited_expression(code, start, macro):
    """The awaited text from `start` on: up to the end of the statement, a comma
    outside any brackets, or the bracket that closes around it; for the macro,
    its first argument."""
    depth = 0
    i = start
    while i < len(code):
        c = code[i]
        if c in '([{':
            depth += 1
        elif c in ')]}':
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and (c == ';' or c == ','):
            break
        elif depth == 0 and not macro and code.startswith('?', i):
            break
        i += 1
    return code[start:i]


def problems(code):
    """(offset, why) for each co_await that awaits a temporary built in place."""
    found = []
    for m in AWAIT.finditer(code):
        macro = m.group(0) != 'co_await'
        expression = awaited_expression(code, m.end(), macro)
        if '{' in expression:
            found.append((m.start(), 'a lambda or a braced temporary'))
            continue
        for t in IN_PLACE.finditer(expression):
            if t.group(2) not in LITERAL_MACROS:
                found.append((m.start(), 'a ' + t.group(2) + ' built in place'))
                break
    return found


def sources(paths):
    for path in paths:
        if os.path.isfile(path):
            yield path
            continue
        for root, dirs, files in os.walk(path):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SUFFIXES):
                    yield os.path.join(root, name)


def check(paths, report=print):
    """How many awaits of a temporary the files hold; each is reported."""
    count = 0
    violations = 0
    for path in sources(paths):
        count += 1
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
        if 'co_await' not in text and 'STEP_OR' not in text:
            continue
        code = code_only(text)
        lines = text.split('\n')
        for offset, why in problems(code):
            line = code.count('\n', 0, offset)
            report(f'{path}:{line + 1}: co_await of {why} (GCC 12 frees such a temporary\'s members twice): '
                   f'make it a named local\n    {lines[line].strip()}')
            violations += 1
    return count, violations


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    count, violations = check(argv[1:])
    if violations:
        print(f'{violations} awaits of a temporary built inside their co_await', file=sys.stderr)
        return 1
    print(f'{count} source files await no temporary built in place')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
