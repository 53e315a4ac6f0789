// The block editor's messages that Blockly's Vietnamese file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "Đóng";
Blockly.Msg["COPY_SHORTCUT"] = "Sao chép";
Blockly.Msg["CUT_SHORTCUT"] = "Cắt";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "Sửa nội dung khối";
Blockly.Msg["HELP_PROMPT"] = "Nhấn %1 để xem trợ giúp dùng bàn phím";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "Dùng các phím mũi tên để di chuyển, rồi nhấn %1 để chấp nhận vị trí";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "Đã sao chép. Nhấn %1 để dán.";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "Đã cắt. Nhấn %1 để dán.";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "Giữ %1 và dùng các phím mũi tên để di chuyển tự do, rồi nhấn %2 để chấp nhận vị trí";
Blockly.Msg["MOVE_BLOCK"] = "Di chuyển khối";
Blockly.Msg["PASTE_SHORTCUT"] = "Dán";
Blockly.Msg["PROCEDURES_CALL_DISABLED_DEF_WARNING"] = "Không thể chạy hàm '%1' vì khối định nghĩa của nó đang bị tắt.";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "Di chuyển trong mã";
Blockly.Msg["SHORTCUTS_EDITING"] = "Chỉnh sửa";
Blockly.Msg["SHORTCUTS_GENERAL"] = "Chung";
Blockly.Msg["UNKNOWN"] = "Không rõ";
