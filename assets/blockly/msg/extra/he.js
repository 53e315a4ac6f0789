// The block editor's messages that Blockly's Hebrew file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "סגירה";
Blockly.Msg["COPY_SHORTCUT"] = "העתקה";
Blockly.Msg["CUT_SHORTCUT"] = "גזירה";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "עריכת תוכן הקוביה";
Blockly.Msg["HELP_PROMPT"] = "יש ללחוץ על %1 לעזרה בשימוש במקלדת";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "יש להזיז בעזרת מקשי החצים ואז ללחוץ על %1 כדי לאשר את המיקום";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "הועתק. יש ללחוץ על %1 כדי להדביק.";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "נגזר. יש ללחוץ על %1 כדי להדביק.";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "יש להחזיק את %1 ולהזיז בחופשיות בעזרת מקשי החצים, ואז ללחוץ על %2 כדי לאשר את המיקום";
Blockly.Msg["MOVE_BLOCK"] = "הזזת קוביה";
Blockly.Msg["PASTE_SHORTCUT"] = "הדבקה";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "ניווט בקוד";
Blockly.Msg["SHORTCUTS_EDITING"] = "עריכה";
Blockly.Msg["SHORTCUTS_GENERAL"] = "כללי";
Blockly.Msg["UNKNOWN"] = "לא ידוע";
