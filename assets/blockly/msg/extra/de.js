// The block editor's messages that Blockly's German file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "Schließen";
Blockly.Msg["CONTROL_KEY"] = "Strg";
Blockly.Msg["COPY_SHORTCUT"] = "Kopieren";
Blockly.Msg["CUT_SHORTCUT"] = "Ausschneiden";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "Bausteininhalt bearbeiten";
Blockly.Msg["HELP_PROMPT"] = "Drücke %1 für Hilfe zur Bedienung mit der Tastatur";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "Verschiebe mit den Pfeiltasten und drücke dann %1, um die Position zu übernehmen";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "Kopiert. Drücke %1 zum Einfügen.";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "Ausgeschnitten. Drücke %1 zum Einfügen.";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "Halte %1 gedrückt und verschiebe frei mit den Pfeiltasten, dann drücke %2, um die Position zu übernehmen";
Blockly.Msg["MOVE_BLOCK"] = "Baustein verschieben";
Blockly.Msg["PASTE_SHORTCUT"] = "Einfügen";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "Navigation im Code";
Blockly.Msg["SHORTCUTS_EDITING"] = "Bearbeiten";
Blockly.Msg["SHORTCUTS_GENERAL"] = "Allgemein";
Blockly.Msg["UNKNOWN"] = "Unbekannt";
