// The block editor's messages that Blockly's Italian file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "Chiudi";
Blockly.Msg["COPY_SHORTCUT"] = "Copia";
Blockly.Msg["CUT_SHORTCUT"] = "Taglia";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "Modifica il contenuto del blocco";
Blockly.Msg["HELP_PROMPT"] = "Premi %1 per l’aiuto sui comandi da tastiera";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "Usa le frecce per spostare, poi %1 per confermare la posizione";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "Copiato. Premi %1 per incollare.";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "Tagliato. Premi %1 per incollare.";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "Tieni premuto %1 e usa le frecce per spostare liberamente, poi %2 per confermare la posizione";
Blockly.Msg["MOVE_BLOCK"] = "Sposta blocco";
Blockly.Msg["PASTE_SHORTCUT"] = "Incolla";
Blockly.Msg["PROCEDURES_CALL_DISABLED_DEF_WARNING"] = "Impossibile eseguire la funzione '%1' perché il blocco che la definisce è disattivato.";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "Navigazione nel codice";
Blockly.Msg["SHORTCUTS_EDITING"] = "Modifica";
Blockly.Msg["SHORTCUTS_GENERAL"] = "Generale";
Blockly.Msg["UNKNOWN"] = "Sconosciuto";
Blockly.Msg["VARIABLE_ALREADY_EXISTS_FOR_A_PARAMETER"] = "Una variabile denominata '%1' esiste già come parametro della funzione '%2'.";
