// Runs a program file as the device's Python runs what it was sent
// (MicroPython for WebAssembly, from the lock file): the file's bytes are read
// as UTF-8, a byte that is not UTF-8 standing for U+FFFD as the device shows
// it. What the program prints goes to standard output as UTF-8; a Python
// error goes to standard error and ends with exit status 1.
//   node tests/support/run_micropython.mjs PROGRAM
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const { loadMicroPython } = await import(
  join(root, 'node_modules', '@micropython', 'micropython-webassembly-pyscript', 'micropython.mjs'));

const source = new TextDecoder('utf-8').decode(readFileSync(process.argv[2]));
let printed = '';
const python = await loadMicroPython({
  stdout: (line) => { printed += line + '\n'; },
  stderr: (line) => { printed += line + '\n'; },
});
try {
  python.runPython(source);
} catch (error) {
  process.stdout.write(printed);
  process.stderr.write(String(error) + '\n');
  process.exit(1);
}
process.stdout.write(printed);
