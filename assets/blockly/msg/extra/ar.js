// The block editor's messages that Blockly's Arabic file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "إغلاق";
Blockly.Msg["COPY_SHORTCUT"] = "نسخ";
Blockly.Msg["CUT_SHORTCUT"] = "قص";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "تعديل محتوى الكتلة";
Blockly.Msg["HELP_PROMPT"] = "اضغط %1 للمساعدة في التحكم بلوحة المفاتيح";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "استخدم مفاتيح الأسهم للنقل، ثم اضغط %1 لقبول الموضع";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "تم النسخ. اضغط %1 للصق.";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "تم القص. اضغط %1 للصق.";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "اضغط مع الاستمرار على %1 واستخدم مفاتيح الأسهم للنقل بحرية، ثم اضغط %2 لقبول الموضع";
Blockly.Msg["MOVE_BLOCK"] = "نقل الكتلة";
Blockly.Msg["PASTE_SHORTCUT"] = "لصق";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "التنقل في الشيفرة";
Blockly.Msg["SHORTCUTS_EDITING"] = "التحرير";
Blockly.Msg["SHORTCUTS_GENERAL"] = "عام";
Blockly.Msg["UNKNOWN"] = "غير معروف";
