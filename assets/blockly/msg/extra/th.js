// The block editor's messages that Blockly's Thai file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "ปิด";
Blockly.Msg["COPY_SHORTCUT"] = "คัดลอก";
Blockly.Msg["CUT_SHORTCUT"] = "ตัด";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "แก้ไขเนื้อหาบล็อก";
Blockly.Msg["HELP_PROMPT"] = "กด %1 เพื่อดูวิธีใช้แป้นพิมพ์";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "ใช้ปุ่มลูกศรเพื่อย้าย แล้วกด %1 เพื่อยืนยันตำแหน่ง";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "คัดลอกแล้ว กด %1 เพื่อวาง";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "ตัดแล้ว กด %1 เพื่อวาง";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "กด %1 ค้างไว้แล้วใช้ปุ่มลูกศรเพื่อย้ายได้อย่างอิสระ แล้วกด %2 เพื่อยืนยันตำแหน่ง";
Blockly.Msg["MOVE_BLOCK"] = "ย้ายบล็อก";
Blockly.Msg["PASTE_SHORTCUT"] = "วาง";
Blockly.Msg["PROCEDURES_CALL_DISABLED_DEF_WARNING"] = "ไม่สามารถเรียกใช้ฟังก์ชัน '%1' ได้ เพราะบล็อกที่กำหนดฟังก์ชันนี้ถูกปิดใช้งานอยู่";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "การเลื่อนไปในโค้ด";
Blockly.Msg["SHORTCUTS_EDITING"] = "การแก้ไข";
Blockly.Msg["SHORTCUTS_GENERAL"] = "ทั่วไป";
Blockly.Msg["UNKNOWN"] = "ไม่ทราบ";
Blockly.Msg["VARIABLE_ALREADY_EXISTS_FOR_A_PARAMETER"] = "มีตัวแปรชื่อ '%1' เป็นพารามิเตอร์ของฟังก์ชัน '%2' อยู่แล้ว";
