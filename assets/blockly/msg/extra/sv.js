// The block editor's messages that Blockly's Swedish file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "Stäng";
Blockly.Msg["COPY_SHORTCUT"] = "Kopiera";
Blockly.Msg["CUT_SHORTCUT"] = "Klipp ut";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "Redigera blockets innehåll";
Blockly.Msg["HELP_PROMPT"] = "Tryck på %1 för hjälp med tangentbordet";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "Flytta med piltangenterna och tryck sedan på %1 för att godkänna platsen";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "Kopierat. Tryck på %1 för att klistra in.";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "Urklippt. Tryck på %1 för att klistra in.";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "Håll ned %1 och flytta fritt med piltangenterna, tryck sedan på %2 för att godkänna platsen";
Blockly.Msg["MOVE_BLOCK"] = "Flytta block";
Blockly.Msg["PASTE_SHORTCUT"] = "Klistra in";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "Navigering i koden";
Blockly.Msg["SHORTCUTS_EDITING"] = "Redigering";
Blockly.Msg["SHORTCUTS_GENERAL"] = "Allmänt";
Blockly.Msg["UNKNOWN"] = "Okänd";
