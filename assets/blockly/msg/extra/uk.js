// The block editor's messages that Blockly's Ukrainian file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "Закрити";
Blockly.Msg["COPY_SHORTCUT"] = "Копіювати";
Blockly.Msg["CUT_SHORTCUT"] = "Вирізати";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "Змінити вміст блока";
Blockly.Msg["HELP_PROMPT"] = "Натисніть %1, щоб побачити довідку з керування клавіатурою";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "Переміщуйте клавішами зі стрілками, потім натисніть %1, щоб підтвердити місце";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "Скопійовано. Натисніть %1, щоб вставити.";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "Вирізано. Натисніть %1, щоб вставити.";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "Утримуйте %1 і переміщуйте вільно клавішами зі стрілками, потім натисніть %2, щоб підтвердити місце";
Blockly.Msg["MOVE_BLOCK"] = "Перемістити блок";
Blockly.Msg["PASTE_SHORTCUT"] = "Вставити";
Blockly.Msg["PROCEDURES_CALL_DISABLED_DEF_WARNING"] = "Не вдається виконати функцію '%1', бо блок її визначення вимкнено.";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "Навігація кодом";
Blockly.Msg["SHORTCUTS_EDITING"] = "Редагування";
Blockly.Msg["SHORTCUTS_GENERAL"] = "Загальні";
Blockly.Msg["UNKNOWN"] = "Невідомо";
Blockly.Msg["VARIABLE_ALREADY_EXISTS_FOR_A_PARAMETER"] = "Змінна з назвою '%1' вже є параметром функції '%2'.";
