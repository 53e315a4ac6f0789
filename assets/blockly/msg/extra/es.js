// The block editor's messages that Blockly's Spanish file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "Cerrar";
Blockly.Msg["COPY_SHORTCUT"] = "Copiar";
Blockly.Msg["CUT_SHORTCUT"] = "Cortar";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "Editar el contenido del bloque";
Blockly.Msg["HELP_PROMPT"] = "Pulsa %1 para ver la ayuda del teclado";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "Usa las flechas para mover y luego %1 para aceptar la posición";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "Copiado. Pulsa %1 para pegar.";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "Cortado. Pulsa %1 para pegar.";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "Mantén pulsado %1 y usa las flechas para mover libremente; luego %2 para aceptar la posición";
Blockly.Msg["MOVE_BLOCK"] = "Mover bloque";
Blockly.Msg["PASTE_SHORTCUT"] = "Pegar";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "Navegación por el código";
Blockly.Msg["SHORTCUTS_EDITING"] = "Edición";
Blockly.Msg["SHORTCUTS_GENERAL"] = "General";
Blockly.Msg["UNKNOWN"] = "Desconocido";
