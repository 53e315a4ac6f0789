// The block editor's messages that Blockly's Russian file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "Закрыть";
Blockly.Msg["COPY_SHORTCUT"] = "Копировать";
Blockly.Msg["CUT_SHORTCUT"] = "Вырезать";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "Изменить содержимое блока";
Blockly.Msg["HELP_PROMPT"] = "Нажмите %1, чтобы открыть справку по управлению с клавиатуры";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "Перемещайте клавишами со стрелками, затем нажмите %1, чтобы подтвердить место";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "Скопировано. Нажмите %1, чтобы вставить.";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "Вырезано. Нажмите %1, чтобы вставить.";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "Удерживайте %1 и свободно перемещайте клавишами со стрелками, затем нажмите %2, чтобы подтвердить место";
Blockly.Msg["MOVE_BLOCK"] = "Переместить блок";
Blockly.Msg["PASTE_SHORTCUT"] = "Вставить";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "Навигация по коду";
Blockly.Msg["SHORTCUTS_EDITING"] = "Редактирование";
Blockly.Msg["SHORTCUTS_GENERAL"] = "Общие";
Blockly.Msg["UNKNOWN"] = "Неизвестно";
