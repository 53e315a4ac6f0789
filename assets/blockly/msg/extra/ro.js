// The block editor's messages that Blockly's Romanian file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "Închide";
Blockly.Msg["COPY_SHORTCUT"] = "Copiază";
Blockly.Msg["CUT_SHORTCUT"] = "Decupează";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "Editează conținutul blocului";
Blockly.Msg["HELP_PROMPT"] = "Apasă %1 pentru ajutor la folosirea tastaturii";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "Mută cu săgețile, apoi apasă %1 pentru a accepta poziția";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "Copiat. Apasă %1 pentru a lipi.";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "Decupat. Apasă %1 pentru a lipi.";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "Ține apăsat %1 și mută liber cu săgețile, apoi apasă %2 pentru a accepta poziția";
Blockly.Msg["MOVE_BLOCK"] = "Mută blocul";
Blockly.Msg["PASTE_SHORTCUT"] = "Lipește";
Blockly.Msg["PROCEDURES_CALL_DISABLED_DEF_WARNING"] = "Funcția '%1' nu poate fi rulată, deoarece blocul care o definește este dezactivat.";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "Navigare în cod";
Blockly.Msg["SHORTCUTS_EDITING"] = "Editare";
Blockly.Msg["SHORTCUTS_GENERAL"] = "General";
Blockly.Msg["UNKNOWN"] = "Necunoscut";
Blockly.Msg["UNNAMED_KEY"] = "fără nume";
Blockly.Msg["VARIABLE_ALREADY_EXISTS_FOR_A_PARAMETER"] = "O variabilă cu numele '%1' există deja ca parametru al funcției '%2'.";
Blockly.Msg["WORKSPACE_ARIA_LABEL"] = "Spațiul de lucru Blockly";
