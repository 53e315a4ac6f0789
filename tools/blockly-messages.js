#!/usr/bin/env node
// Lists the block editor's messages that a language still shows in English:
// those that Blockly's message file of the language leaves untranslated or
// lacks, less those that assets/blockly/msg/extra/<code>.js completes. Links,
// colours, symbols and names that read the same everywhere need nothing.
//   node tools/blockly-messages.js [code ...]     (exits 1 when any is left)
'use strict';
const fs = require('fs');
const path = require('path');

const root = path.join(__dirname, '..');
const msgDir = path.join(root, 'node_modules', 'blockly', 'msg');
const extraDir = path.join(root, 'assets', 'blockly', 'msg', 'extra');
const CODES = ['uk', 'de', 'es', 'pt', 'ru', 'pl', 'bg', 'fr', 'sk', 'it', 'he', 'ro', 'cs', 'el', 'vi', 'ar',
               'da', 'sv', 'lt', 'lv', 'th'];
// Keys and operating-system names, and the functions' short names.
const SAME_EVERYWHERE = new Set(['ALT_KEY', 'CHROME_OS', 'COMMAND_KEY', 'CONTROL_KEY', 'LINUX', 'MAC_OS',
                                 'OPTION_KEY', 'WINDOWS']);

// Key → { text, untranslated } of one message file.
function read(file) {
  const messages = new Map();
  if (!fs.existsSync(file))
    return messages;
  const line = /^Blockly\.Msg\["(\w+)"\] = (".*?");(\s*\/\/ untranslated)?\s*$/;
  for (const text of fs.readFileSync(file, 'utf8').split('\n')) {
    const m = line.exec(text);
    if (m)
      messages.set(m[1], { text: JSON.parse(m[2]), untranslated: Boolean(m[3]) });
  }
  return messages;
}

// Whether Blockly shows the English message as words to translate.
function needsWords(key, text) {
  return !/_HELPURL$|_HUE$/.test(key) && !SAME_EVERYWHERE.has(key) && /\p{L}{2}/u.test(text) &&
         !/^MATH_TRIG_/.test(key);
}

const english = read(path.join(msgDir, 'en.js'));
let left = 0;
for (const code of process.argv.length > 2 ? process.argv.slice(2) : CODES) {
  const own = read(path.join(msgDir, code + '.js'));
  const extra = read(path.join(extraDir, code + '.js'));
  const lacking = [...english].filter(([key, m]) => needsWords(key, m.text) &&
                                                    (!own.has(key) || own.get(key).untranslated));
  const open = lacking.filter(([key]) => !extra.has(key)).map(([key]) => key);
  console.log(code + ': ' + lacking.length + ' lacking, ' + open.length + ' left' +
              (open.length ? ': ' + open.join(' ') : ''));
  left += open.length;
}
process.exit(left ? 1 : 0);
