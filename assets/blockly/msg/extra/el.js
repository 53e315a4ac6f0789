// The block editor's messages that Blockly's Greek file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "Κλείσιμο";
Blockly.Msg["COPY_SHORTCUT"] = "Αντιγραφή";
Blockly.Msg["CUT_SHORTCUT"] = "Αποκοπή";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "Επεξεργασία περιεχομένου μπλοκ";
Blockly.Msg["HELP_PROMPT"] = "Πάτησε %1 για βοήθεια με τον χειρισμό από το πληκτρολόγιο";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "Μετακίνησε με τα βέλη και μετά πάτησε %1 για να δεχτείς τη θέση";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "Αντιγράφηκε. Πάτησε %1 για επικόλληση.";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "Αποκόπηκε. Πάτησε %1 για επικόλληση.";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "Κράτησε πατημένο το %1 και μετακίνησε ελεύθερα με τα βέλη, μετά πάτησε %2 για να δεχτείς τη θέση";
Blockly.Msg["MOVE_BLOCK"] = "Μετακίνηση μπλοκ";
Blockly.Msg["PASTE_SHORTCUT"] = "Επικόλληση";
Blockly.Msg["PROCEDURES_CALL_DISABLED_DEF_WARNING"] = "Η συνάρτηση '%1' δεν μπορεί να εκτελεστεί, γιατί το μπλοκ του ορισμού της είναι απενεργοποιημένο.";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "Πλοήγηση στον κώδικα";
Blockly.Msg["SHORTCUTS_EDITING"] = "Επεξεργασία";
Blockly.Msg["SHORTCUTS_GENERAL"] = "Γενικά";
Blockly.Msg["UNKNOWN"] = "Άγνωστο";
