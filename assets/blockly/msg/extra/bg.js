// The block editor's messages that Blockly's Bulgarian file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "Затвори";
Blockly.Msg["COPY_SHORTCUT"] = "Копирай";
Blockly.Msg["CUT_SHORTCUT"] = "Изрежи";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "Редактирай съдържанието на блока";
Blockly.Msg["HELP_PROMPT"] = "Натисни %1 за помощ при работа с клавиатурата";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "Премествай със стрелките, после натисни %1, за да приемеш мястото";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "Копирано. Натисни %1, за да поставиш.";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "Изрязано. Натисни %1, за да поставиш.";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "Задръж %1 и премествай свободно със стрелките, после натисни %2, за да приемеш мястото";
Blockly.Msg["MOVE_BLOCK"] = "Премести блока";
Blockly.Msg["PASTE_SHORTCUT"] = "Постави";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "Придвижване в кода";
Blockly.Msg["SHORTCUTS_EDITING"] = "Редактиране";
Blockly.Msg["SHORTCUTS_GENERAL"] = "Общи";
Blockly.Msg["UNKNOWN"] = "Неизвестно";
