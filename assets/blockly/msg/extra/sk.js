// The block editor's messages that Blockly's Slovak file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "Zavrieť";
Blockly.Msg["COPY_SHORTCUT"] = "Kopírovať";
Blockly.Msg["CUT_SHORTCUT"] = "Vystrihnúť";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "Upraviť obsah bloku";
Blockly.Msg["HELP_PROMPT"] = "Stlač %1 pre pomoc s ovládaním klávesnicou";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "Presúvaj šípkami a potom stlač %1 na potvrdenie polohy";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "Skopírované. Stlač %1 na prilepenie.";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "Vystrihnuté. Stlač %1 na prilepenie.";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "Podrž %1 a voľne presúvaj šípkami, potom stlač %2 na potvrdenie polohy";
Blockly.Msg["MOVE_BLOCK"] = "Presunúť blok";
Blockly.Msg["PASTE_SHORTCUT"] = "Prilepiť";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "Pohyb v kóde";
Blockly.Msg["SHORTCUTS_EDITING"] = "Úpravy";
Blockly.Msg["SHORTCUTS_GENERAL"] = "Všeobecné";
Blockly.Msg["UNKNOWN"] = "Neznáme";
