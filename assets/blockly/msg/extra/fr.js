// The block editor's messages that Blockly's French file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "Fermer";
Blockly.Msg["COPY_SHORTCUT"] = "Copier";
Blockly.Msg["CUT_SHORTCUT"] = "Couper";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "Modifier le contenu du bloc";
Blockly.Msg["HELP_PROMPT"] = "Appuie sur %1 pour l’aide sur les commandes au clavier";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "Utilise les flèches pour déplacer, puis %1 pour valider la position";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "Copié. Appuie sur %1 pour coller.";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "Coupé. Appuie sur %1 pour coller.";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "Maintiens %1 et utilise les flèches pour déplacer librement, puis %2 pour valider la position";
Blockly.Msg["MOVE_BLOCK"] = "Déplacer le bloc";
Blockly.Msg["PASTE_SHORTCUT"] = "Coller";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "Navigation dans le code";
Blockly.Msg["SHORTCUTS_EDITING"] = "Édition";
Blockly.Msg["SHORTCUTS_GENERAL"] = "Général";
Blockly.Msg["UNKNOWN"] = "Inconnu";
