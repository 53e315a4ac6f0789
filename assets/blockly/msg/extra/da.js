// The block editor's messages that Blockly's Danish file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "Luk";
Blockly.Msg["COPY_SHORTCUT"] = "Kopiér";
Blockly.Msg["CUT_SHORTCUT"] = "Klip";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "Redigér blokkens indhold";
Blockly.Msg["HELP_PROMPT"] = "Tryk på %1 for hjælp til tastaturet";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "Flyt med piletasterne, og tryk derefter på %1 for at godkende placeringen";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "Kopieret. Tryk på %1 for at indsætte.";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "Klippet. Tryk på %1 for at indsætte.";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "Hold %1 nede, og flyt frit med piletasterne; tryk derefter på %2 for at godkende placeringen";
Blockly.Msg["MOVE_BLOCK"] = "Flyt blok";
Blockly.Msg["PASTE_SHORTCUT"] = "Indsæt";
Blockly.Msg["PROCEDURES_CALL_DISABLED_DEF_WARNING"] = "Funktionen »%1« kan ikke køres, fordi blokken med dens definition er deaktiveret.";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "Navigation i koden";
Blockly.Msg["SHORTCUTS_EDITING"] = "Redigering";
Blockly.Msg["SHORTCUTS_GENERAL"] = "Generelt";
Blockly.Msg["UNKNOWN"] = "Ukendt";
