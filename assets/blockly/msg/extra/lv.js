// The block editor's messages that Blockly's Latvian file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "Aizvērt";
Blockly.Msg["COPY_SHORTCUT"] = "Kopēt";
Blockly.Msg["CUT_SHORTCUT"] = "Izgriezt";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "Rediģēt bloka saturu";
Blockly.Msg["HELP_PROMPT"] = "Nospied %1, lai redzētu palīdzību par tastatūras lietošanu";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "Pārvieto ar bultiņu taustiņiem, tad nospied %1, lai apstiprinātu vietu";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "Nokopēts. Nospied %1, lai ielīmētu.";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "Izgriezts. Nospied %1, lai ielīmētu.";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "Turi nospiestu %1 un brīvi pārvieto ar bultiņu taustiņiem, tad nospied %2, lai apstiprinātu vietu";
Blockly.Msg["MOVE_BLOCK"] = "Pārvietot bloku";
Blockly.Msg["PASTE_SHORTCUT"] = "Ielīmēt";
Blockly.Msg["PROCEDURES_CALL_DISABLED_DEF_WARNING"] = "Funkciju '%1' nevar izpildīt, jo tās definīcijas bloks ir atspējots.";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "Pārvietošanās kodā";
Blockly.Msg["SHORTCUTS_EDITING"] = "Rediģēšana";
Blockly.Msg["SHORTCUTS_GENERAL"] = "Vispārīgi";
Blockly.Msg["UNKNOWN"] = "Nezināms";
Blockly.Msg["VARIABLE_ALREADY_EXISTS_FOR_A_PARAMETER"] = "Mainīgais '%1' jau ir funkcijas '%2' parametrs.";
